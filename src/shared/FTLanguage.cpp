#include "shared/FTLanguage.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace vx {

namespace {

constexpr uintmax_t kMaxLanguageFileSize = 16u * 1024 * 1024;

// A decimal integer (optional sign) filling the whole text.
bool toInt(const std::string& s, int& out) {
    if (s.empty())
        return false;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+')
        ++first;
    const auto res = std::from_chars(first, last, out);
    return res.ec == std::errc() && res.ptr == last && first != last;
}

// Text between positions (exclusive), "" when the positions are out of order.
std::string between(const std::string& s, size_t from, size_t to) {
    if (to <= from + 1)
        return "";
    return s.substr(from + 1, to - from - 1);
}

}  // namespace

std::vector<LanguageEntry> ParseLanguageList(const std::string& list) {
    std::vector<LanguageEntry> out;
    std::string rest = list;
    while (true) {
        const size_t a = rest.find('|');
        const size_t b = rest.find(';');
        const size_t c = rest.find(':');
        if (a == std::string::npos || b == std::string::npos || c == std::string::npos)
            break;
        LanguageEntry e;
        e.name = rest.substr(0, a);
        if (!toInt(between(rest, c, b), e.langNum))
            e.langNum = 9;
        if (!toInt(between(rest, a, c), e.base)) {
            e.base = 0;
            e.baseValid = false;
        }
        out.push_back(std::move(e));
        rest.erase(0, b + 1);
    }
    return out;
}

std::string ProcessLanguageTokens(const std::string& text, const std::string& appName) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 4, "##13") == 0) {
            out += "#13";  // a doubled hash keeps "#13" as written
            i += 4;
        } else if (text.compare(i, 3, "#13") == 0) {
            out += '\r';
            i += 3;
        } else {
            out += text[i++];
        }
    }
    static const std::string kAppName = "%appname%";
    for (size_t pos = 0; (pos = out.find(kAppName, pos)) != std::string::npos;) {
        out.replace(pos, kAppName.size(), appName);
        pos += appName.size();
    }
    return out;
}

std::unordered_map<int, std::string> ParseLanguageFileText(const std::string& content) {
    std::unordered_map<int, std::string> texts;
    size_t start = 0;
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#' || line[first] == ';')
            continue;
        const size_t eq = line.find('=', first);
        if (eq == std::string::npos)
            continue;
        int number = 0;
        std::string num = line.substr(first, eq - first);
        while (!num.empty() && (num.back() == ' ' || num.back() == '\t'))
            num.pop_back();
        if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto res = std::from_chars(num.data(), num.data() + num.size(), number);
        if (res.ec != std::errc())
            continue;
        texts[number] = line.substr(eq + 1);
    }
    return texts;
}

bool ReadLanguageFile(const std::string& fileName, std::unordered_map<int, std::string>& texts) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(fileName, ec);
    if (ec || size > kMaxLanguageFileSize)
        return false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        return false;
    texts = ParseLanguageFileText(ss.str());
    return true;
}

TFTLanguage::TFTLanguage(const std::string& FileName, ErrorHandler onError)
    : onError_(std::move(onError)) {
    SetSource(FileName);
}

void TFTLanguage::SetErrorHandler(ErrorHandler onError) {
    std::unique_lock lock(mutex_);
    onError_ = std::move(onError);
}

void TFTLanguage::ReportError(const std::string& message) const {
    ErrorHandler handler;
    {
        std::shared_lock lock(mutex_);
        handler = onError_;
    }
    if (handler)
        handler(message);
}

std::string TFTLanguage::Source() const {
    std::shared_lock lock(mutex_);
    return fSource;
}

void TFTLanguage::SetSource(const std::string& Value) {
    std::vector<std::string> errors;
    {
        std::unique_lock lock(mutex_);
        loaded_ = false;
        texts_.clear();
        fLangStr.clear();
        fLangStrs.clear();
        fLangNums.clear();
        fLangIds.clear();
        fCurLang = -1;
        fSource = Value;
        if (!Value.empty()) {
            std::error_code ec;
            std::unordered_map<int, std::string> texts;
            if (!fs::is_regular_file(Value, ec)) {
                errors.push_back(kErrSourceNotFound);
            } else if (!ReadLanguageFile(Value, texts)) {
                errors.push_back(kErrReadingLanguageFile);
            } else {
                loaded_ = true;
                texts_ = std::move(texts);
                if (auto it = texts_.find(0); it != texts_.end())
                    fLangStr = it->second;
                for (const auto& e : ParseLanguageList(fLangStr)) {
                    if (!e.baseValid)
                        errors.push_back(kErrReadingLanguages);
                    fLangStrs.push_back(e.name);
                    fLangNums.push_back(e.langNum);
                    fLangIds.push_back(e.base);
                }
                // A list text without a single well-formed entry gives no current language.
                fCurLang = fLangStrs.empty() ? -1 : 0;
            }
        }
    }
    // Reported outside the lock: a message box runs an event loop that may fetch texts.
    for (const auto& e : errors)
        ReportError(e);
}

bool TFTLanguage::GetInstance() const {
    std::shared_lock lock(mutex_);
    return loaded_;
}

bool TFTLanguage::rawText(int Index, std::string& out) const {
    if (!loaded_ || fCurLang < 0 || fCurLang >= static_cast<int>(fLangIds.size()))
        return false;
    const long long id = static_cast<long long>(fLangIds[static_cast<size_t>(fCurLang)]) + Index;
    if (id < 0 || id > INT32_MAX)
        return false;
    const auto it = texts_.find(static_cast<int>(id));
    if (it == texts_.end())
        return false;
    out = it->second;
    return true;
}

std::string TFTLanguage::TranslateStr(int Id) const {
    std::shared_lock lock(mutex_);
    std::string text;
    if (!rawText(Id, text))
        return "";
    return ProcessLanguageTokens(text, appName_);
}

std::string TFTLanguage::GetCaption(int Index, const std::string& OldCaption) const {
    std::shared_lock lock(mutex_);
    std::string text;
    if (!rawText(Index, text))
        return OldCaption;
    const size_t hint = text.find("{HINT}");
    if (hint != std::string::npos)
        text.resize(hint);
    text = ProcessLanguageTokens(text, appName_);
    return text.empty() ? OldCaption : text;
}

std::string TFTLanguage::GetHint(int Index) const {
    std::shared_lock lock(mutex_);
    std::string text;
    if (!rawText(Index, text))
        return "";
    const size_t hint = text.find("{HINT}");
    if (hint == std::string::npos)
        return "";
    int number = 0;
    if (!toInt(text.substr(hint + 6), number))
        return "";
    std::string hintText;
    if (!rawText(number, hintText))
        return "";
    return ProcessLanguageTokens(hintText, appName_);
}

bool TFTLanguage::HasText(int Index) const {
    std::shared_lock lock(mutex_);
    std::string text;
    return rawText(Index, text);
}

int TFTLanguage::CurrentLanguage() const {
    std::shared_lock lock(mutex_);
    return fCurLang;
}

void TFTLanguage::SetCurrentLanguage(int Value) {
    std::unique_lock lock(mutex_);
    if (Value >= 0 && Value < static_cast<int>(fLangStrs.size()))
        fCurLang = Value;
}

int TFTLanguage::LanguageCount() const {
    std::shared_lock lock(mutex_);
    return static_cast<int>(fLangStrs.size());
}

std::string TFTLanguage::LanguageById(int Id) const {
    std::shared_lock lock(mutex_);
    if (Id < 0 || Id >= static_cast<int>(fLangStrs.size()))
        return "";
    return fLangStrs[static_cast<size_t>(Id)];
}

int TFTLanguage::IndexOfLangID(int LangID) const {
    std::shared_lock lock(mutex_);
    for (size_t i = 0; i < fLangNums.size(); ++i)
        if (fLangNums[i] == LangID)
            return static_cast<int>(i);
    return -1;
}

std::string TFTLanguage::CurLanguageName() const {
    std::shared_lock lock(mutex_);
    if (fCurLang < 0 || fCurLang >= static_cast<int>(fLangStrs.size()))
        return "";
    return fLangStrs[static_cast<size_t>(fCurLang)];
}

int TFTLanguage::CurLanguageID() const {
    std::shared_lock lock(mutex_);
    if (fCurLang < 0 || fCurLang >= static_cast<int>(fLangNums.size()))
        return 9;
    return fLangNums[static_cast<size_t>(fCurLang)];
}

std::string TFTLanguage::CurLanguageIDStr() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(CurLanguageID()));
    return buf;
}

std::string TFTLanguage::LangStr() const {
    std::shared_lock lock(mutex_);
    return fLangStr;
}

int TFTLanguage::NoTransTag() const {
    std::shared_lock lock(mutex_);
    return fNoTransTag;
}

void TFTLanguage::SetNoTransTag(int Value) {
    std::unique_lock lock(mutex_);
    fNoTransTag = Value;
}

void TFTLanguage::AddExclusion(const void* Value) {
    std::unique_lock lock(mutex_);
    fExclusions.push_back(Value);
}

bool TFTLanguage::IsExcluded(const void* Value) const {
    std::shared_lock lock(mutex_);
    for (const void* e : fExclusions)
        if (e == Value)
            return true;
    return false;
}

void TFTLanguage::SetAppName(const std::string& name) {
    std::unique_lock lock(mutex_);
    appName_ = name;
}

std::string TFTLanguage::AppName() const {
    std::shared_lock lock(mutex_);
    return appName_;
}

}  // namespace vx
