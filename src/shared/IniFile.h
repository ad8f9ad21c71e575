// An in-memory INI file that keeps everything it read: sections and keys it does not know,
// comments, blank lines and the order of all of them. Reading and writing go through the
// typed accessors; serialize() gives back the file in the text encoding it was read in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// How the bytes of a text file are encoded. Files with a byte-order mark name their encoding;
// files without one are read as UTF-8 when they are valid UTF-8 (the code page of a Linux
// desktop) and otherwise as Latin-1, which keeps every byte as it was.
enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Latin1 };

struct DecodedText {
    std::string text;  // UTF-8
    TextEncoding encoding = TextEncoding::Utf8;
};

DecodedText DecodeText(std::string_view bytes);
// Encodes UTF-8 text. Latin-1 cannot hold every character: when the text has one it cannot
// hold, the encoding becomes UTF-8 with a byte-order mark (written back through `encoding`) so
// that nothing is lost and the next read still knows the encoding.
std::string EncodeText(std::string_view utf8, TextEncoding& encoding);

// Integer text as the settings files hold it: decimal with an optional sign, or hexadecimal
// with a "$" or "0x" prefix, surrounded by blanks. Anything else, or a value outside the
// 32-bit range, gives nullopt.
std::optional<int> ParseIniInteger(std::string_view text);

class IniFile {
  public:
    IniFile() = default;
    // Parses file bytes (any of the encodings above, CR LF or LF line ends).
    static IniFile Parse(std::string_view bytes);
    // The file's bytes in the encoding and line ends it was read with (UTF-8 and LF for a
    // new file).
    std::string Serialize();

    TextEncoding encoding() const { return encoding_; }
    void setEncoding(TextEncoding e) { encoding_ = e; }

    // Section and key names compare without regard to ASCII case; the first of duplicate keys
    // counts. Values are stored trimmed of surrounding blanks.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;
    bool HasKey(std::string_view section, std::string_view key) const {
        return Value(section, key).has_value();
    }
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& def) const;
    // A missing key or a value that is not an integer gives the default.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // Any integer other than 0 reads as true.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Line breaks in a value would start new lines, that is new keys or sections, in the
    // file; they are written as blanks.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);

  private:
    struct Line {
        std::string raw;  // the line as read, for lines that are not keys
        std::string key;  // empty for comments, blank lines and other text
        std::string value;
        bool isKey() const { return !key.empty(); }
    };
    struct Section {
        std::string name;  // empty for the lines before the first section header
        bool header = true;
        std::vector<Line> lines;
    };

    const Section* findSection(std::string_view name) const;
    Section& sectionForWrite(std::string_view name);

    std::vector<Section> sections_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    std::string lineEnd_ = "\n";
};

}  // namespace vx
