// The debug log: one plain-text file of UTF-8 lines (no byte-order mark, CR LF endings), each
// "(" local date and time ") " text. Off until a program is started with "-debug" (or a second
// copy passes that switch on); then every Add opens the file, appends one line and closes it,
// so each entry is on disk when Add returns. Failures are never reported: an entry that cannot
// be written is lost and the program goes on.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "platform/Types.h"
#include "shared/Clock.h"

namespace vx {

class TLogger {
  public:
    // The clock gives the time of the entries; it must outlive the logger.
    explicit TLogger(const Clock& clock);

    std::string FileName() const;
    // Creates the folder of Value with its parents. If the folder exists afterwards, Value
    // becomes the file name and an existing file of that name is emptied; otherwise the file
    // name becomes empty and nothing is written.
    void SetFileName(const std::string& Value);
    bool Active() const;
    void SetActive(bool Value);

    // Appends one line: "[" MsgType "] " when MsgType > 0, "(" date time ") " when
    // AddTimeStamp, then S. Nothing happens while inactive or without a file name. Safe to call
    // from several threads at once: the calls wait for each other and no entry is lost.
    void Add(const std::string& S, bool AddTimeStamp = true, int MsgType = -1);

  private:
    const Clock& clock_;
    mutable std::mutex mutex_;  // guards the fields and serialises the file writes
    std::string fFileName;
    bool fActive = false;
};

// The file patterns of the two programs; "%s" is the date stamp. Appended to the log base
// folder (which has no trailing separator).
constexpr const char* kReceiverLogPattern = "/Debug_Vellox_Receiver/vxr_debug_%s.txt";
constexpr const char* kSenderLogPattern = "/Debug_Vellox_Sender/vxs_debug_%s.txt";

// The stamp of a log file name for a moment in local time: "dd-mm-yyyy_hh.nn".
std::string LogFileStamp(std::chrono::system_clock::time_point t);
// The date and time inside an entry's parentheses, in local time: "yyyy-mm-dd hh:nn:ss".
std::string LogDateTimeText(std::chrono::system_clock::time_point t);

// Switches the log on: file name = logBaseDir + pattern with the clock's current stamp, then
// active. Returns false (and leaves the logger as it was) when logBaseDir is empty.
bool ActivateDebugLog(TLogger& log, const Clock& clock, const std::string& logBaseDir,
                      const std::string& pattern);

// The five entries written right after activation at start.
void WriteLogStartBlock(TLogger& log, const std::string& title, const std::string& version,
                        const std::string& osDescription, int monitorCount, const Rect& desktop);

// The log text of a session change ("Session locked", "Session change: 5", ...).
std::string SessionChangeText(int code);

}  // namespace vx
