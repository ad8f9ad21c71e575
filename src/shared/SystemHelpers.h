// Facts about the system the program runs on: the operating-system description for the debug
// log, the taskbar side, virtual-machine probes, and the user and computer names. None keeps
// state between calls.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace vx {

// "<distribution> (Kernel <release>)", e.g. "Debian GNU/Linux 12 (bookworm) (Kernel 6.1.0-18)".
std::string GetOSDescription();
// The description from the text of an os-release file and a kernel release (either may be
// empty): the PRETTY_NAME, else NAME and VERSION, else "Linux"; the kernel part only when known.
std::string OSDescriptionFrom(const std::string& osReleaseText, const std::string& kernelRelease);

// The side of the desktop the taskbar (panel, dock) occupies; msNone when there is none.
MonitorSide GetTaskbarSide(const Platform& platform);

// Whether the program runs inside a VMware virtual machine, told by the machine's firmware
// identification (DMI vendor and product). False when that cannot be read.
bool IsInsideVMware();
bool IsVMwareIdentification(const std::string& sysVendor, const std::string& productName);
// Virtual PC has no probe on this platform: always false.
bool IsInsideVirtualPC();

// The user running the program (at most 256 characters) and the computer's name (at most 15
// characters), as the platform reports them; "" on failure.
std::string GetLocalUserName(const Platform& platform);
std::string GetLocalComputerName(const Platform& platform);

// The operating system's own answers, for platform backends: the login name of the effective
// user, and the host name without its domain part.
std::string OsUserName();
std::string OsComputerName();

// The first `maxChars` characters (code points) of a UTF-8 text.
std::string Utf8Left(const std::string& text, size_t maxChars);

}  // namespace vx
