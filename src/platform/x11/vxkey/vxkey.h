/* The input-capture component "vxkey" (libvxkey.so): a thread of its own, with its own X
 * connection, that watches the local mouse and keyboard through XInput 2.2 raw events and posts
 * the hook messages of shared/Messages.h to the target given to SetHook. The programs steer it
 * with thread messages (mode messages, WM_QUIT) through VxkeyPostThreadMessage. C entry points
 * so that the library can be replaced and loaded like any component; the programs use it
 * through vx::InputCapture (platform/x11/X11InputCapture.h). */
#ifndef VX_VXKEY_H
#define VX_VXKEY_H

#include <stdint.h>

#if defined(VXKEY_BUILD)
#define VXKEY_API __attribute__((visibility("default")))
#else
#define VXKEY_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the capture thread for target (a vx::MessageTarget*, the program's main form) on the
 * display named by $DISPLAY. Returns the thread's id (its kernel thread id), 0 on failure (no
 * X server, no XInput 2.2). */
VXKEY_API uint64_t SetHook(void* target);

/* Queues a thread message for a capture thread: the mode messages 1031, 1034, 1045, 1046 and
 * WM_QUIT (0x0012), after which the thread releases its grabs and ends. Returns 0 when no such
 * thread runs. */
VXKEY_API int VxkeyPostThreadMessage(uint64_t threadId, uint32_t msg, intptr_t wParam,
                                     intptr_t lParam);

/* Ends a capture thread (as WM_QUIT) and waits for it; afterwards it posts nothing more. */
VXKEY_API void VxkeyUnhook(uint64_t threadId);

/* The component's version text, "1.0.41". */
VXKEY_API const char* VxkeyVersion(void);

/* Test switch: with on != 0, input from XTest devices counts as if it came from a physical
 * device (every event a test injects comes from the XTEST device). Also switched on by the
 * environment variable VXKEY_ACCEPT_XTEST=1 at SetHook. Off, which is the normal state, the
 * component ignores XTest input, and with it every injection of the programs. */
VXKEY_API void VxkeySetAcceptXTest(int on);

/* Injections of this process, told by the platform so that with the test switch on they do
 * not come back as local input. kind: 1 pointer motion to (a, b), 2 button press/release of
 * X button a, 3 key press/release of X keycode a. */
VXKEY_API void VxkeyNoteInjection(int kind, int a, int b);

/* Where key presses go that the component's keyboard grab keeps from the program's hotkey
 * grabs (sender remote mode): sink(context, virtual key, hotkey modifiers 1 Alt | 2 Ctrl |
 * 4 Shift | 8 Win) runs on the capture thread for every key press during the grab and returns
 * non-zero when it was one of the program's hotkeys. The X11 platform installs it; setting
 * null waits for a running call to end. */
typedef int (*VxkeyHotkeySink)(void* context, uint16_t vk, unsigned modifiers);
VXKEY_API void VxkeySetHotkeySink(VxkeyHotkeySink sink, void* context);

#ifdef __cplusplus
}
#endif

#endif
