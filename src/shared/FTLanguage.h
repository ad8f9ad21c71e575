// The interface language: numbered texts read from a language file beside the program, and
// the list of languages that file holds.
//
// Language file format ("vxrlang.lng" for the receiver, "vxslang.lng" for the sender):
//   - UTF-8 text; a byte-order mark at the start is skipped; lines end in LF or CR LF.
//   - An entry line is   <number>=<text>   (blanks around the number are allowed). <number> is
//     the string number in decimal, 0 or above: a language's base number plus the text
//     number. <text> is everything after the first "=" up to the end of the line, exactly as
//     written: no quoting and no escapes (a line break inside a text is written as the token
//     "#13", see below).
//   - Number 0 is the language list, shared by all languages: for each language its display
//     name, "|", its base number, ":", its language number (the primary language identifier:
//     9 English, 7 German, ...) and ";". Example:
//         0=English|1000:9;Deutsch|3000:7;
//         1040=Close{HINT}1012
//         1012=Closes the window
//         3040=Schließen{HINT}3012 ... (text 40 of German is number 3040)
//   - Empty lines and lines starting with "#" or ";" are comments. Any other line that is not
//     an entry is ignored. When a number appears twice, the later line wins.
//
// Texts pass through token processing when fetched: "#13" becomes a carriage return (a "#13"
// right after another "#" stays literal, the doubled "#" giving a single one: "##13" reads
// "#13"), and "%appname%" becomes the application name. A text "caption{HINT}n" carries the
// number n of its control's hint; captions are cut at "{HINT}".
//
// Errors ("Source Dll not Found!", "Error reading languages.", "Error reading from language
// DLL.") go to the error handler, which the programs show as error message boxes. Texts may be
// fetched from any thread; loading and switching the language happen on the main thread.
#pragma once

#include <functional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vx {

constexpr const char* kReceiverLanguageFile = "vxrlang.lng";
constexpr const char* kSenderLanguageFile = "vxslang.lng";

constexpr const char* kErrSourceNotFound = "Source Dll not Found!";
constexpr const char* kErrReadingLanguages = "Error reading languages.";
constexpr const char* kErrReadingLanguageFile = "Error reading from language DLL.";

// One entry of the language list.
struct LanguageEntry {
    std::string name;
    int base = 0;     // 0 when the entry's base number is not a number
    int langNum = 9;  // 9 when the entry's language number is not a number
    bool baseValid = true;
    bool operator==(const LanguageEntry&) const = default;
};

// Parses a language list ("Name|base:langnum;..."). Parsing goes on while the rest holds "|",
// ";" and ":"; each step takes the text up to the first ";".
std::vector<LanguageEntry> ParseLanguageList(const std::string& list);

// Token processing of a fetched text ("#13", "##13", "%appname%").
std::string ProcessLanguageTokens(const std::string& text, const std::string& appName);

// Reads a language file's entries; false when the file cannot be read. Exposed for tools
// and tests.
bool ReadLanguageFile(const std::string& fileName, std::unordered_map<int, std::string>& texts);
// Parses language file text into its entries.
std::unordered_map<int, std::string> ParseLanguageFileText(const std::string& content);

class TFTLanguage {
  public:
    using ErrorHandler = std::function<void(const std::string& message)>;

    // Loads FileName unless it is empty. Errors go to onError (ignored when it is empty).
    explicit TFTLanguage(const std::string& FileName = "", ErrorHandler onError = {});

    void SetErrorHandler(ErrorHandler onError);
    // Shows an error through the handler (the form translation reports its failures here).
    void ReportError(const std::string& message) const;

    std::string Source() const;
    // Forgets the current file and its languages, then loads Value unless it is empty.
    void SetSource(const std::string& Value);
    // Whether a language file is loaded.
    bool GetInstance() const;

    // Text number Id of the current language after token processing; "" when no file is
    // loaded, there is no current language or the text does not exist.
    std::string TranslateStr(int Id) const;
    // Text number Index cut at "{HINT}" and processed; OldCaption when that is empty or there
    // is no current language.
    std::string GetCaption(int Index, const std::string& OldCaption) const;
    // The hint named by text Index ("caption{HINT}n": text n, processed); "" when the text has
    // no hint marker or the hint cannot be read.
    std::string GetHint(int Index) const;
    // Whether text Index exists in the current language (before processing).
    bool HasText(int Index) const;

    int CurrentLanguage() const;
    // Ignored outside 0..LanguageCount()-1.
    void SetCurrentLanguage(int Value);
    int LanguageCount() const;
    std::string LanguageById(int Id) const;
    int IndexOfLangID(int LangID) const;
    std::string CurLanguageName() const;
    int CurLanguageID() const;             // 9 when there is no current language
    std::string CurLanguageIDStr() const;  // two upper-case hex digits, "09" when none
    std::string LangStr() const;           // the raw language list

    int NoTransTag() const;
    void SetNoTransTag(int Value);
    // Objects (forms, controls) that form translation leaves alone.
    void AddExclusion(const void* Value);
    bool IsExcluded(const void* Value) const;

    // The application name that replaces "%appname%" ("Vellox" until set).
    void SetAppName(const std::string& name);
    std::string AppName() const;

  private:
    // Raw text of the current language; false when it does not exist. Caller holds the lock.
    bool rawText(int Index, std::string& out) const;

    mutable std::shared_mutex mutex_;
    ErrorHandler onError_;
    std::string fSource;
    std::string fLangStr;
    std::vector<std::string> fLangStrs;
    std::vector<int> fLangNums;
    std::vector<int> fLangIds;
    std::vector<const void*> fExclusions;
    int fCurLang = -1;
    int fNoTransTag = 0;
    bool loaded_ = false;
    std::unordered_map<int, std::string> texts_;
    std::string appName_ = "Vellox";
};

}  // namespace vx
