// The help lookup of both programs (the receiver's and the sender's are the same): every help
// request of a program - the tray menu's "Help", a THelpButton, a message that
// offers help - ends here with an optional keyword. It opens the local manual
// "<program folder>/docs/<language id>/manual.htm" when that file exists, else the manual page
// on the product web server "<site>docs/<language id>/manual.php"; a non-empty keyword becomes
// the anchor ("#keyword"). The language id is TFTLanguage::CurLanguageIDStr ("09", "07").
// The address goes to the desktop's default handler (QDesktopServices); the platform's own help
// is never asked.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <string>

namespace vx {

class TFTLanguage;

// The address for a keyword. programDir is the folder of the program file (a trailing "/" is
// optional); fileExists tells whether the local manual exists (default: the file system).
QUrl HelpAddress(const std::string& programDir, const std::string& languageId,
                 const QString& keyword,
                 const std::function<bool(const QString&)>& fileExists = {});

// The web manual's address (no local manual).
QUrl WebHelpAddress(const std::string& languageId, const QString& keyword);

class HelpLookup {
  public:
    // The language must outlive the lookup (and an installed copy of it). The language is read at
    // each request, so a language switch takes effect at once.
    HelpLookup(std::string programDir, const TFTLanguage& language);

    QUrl Address(const QString& keyword) const;
    // Opens the address; returns what the opener reported.
    bool Open(const QString& keyword) const;
    // Makes (a copy of) this lookup the program's help: THelpButton's requests come here.
    void InstallAsApplicationHelp() const;

    // Opens an address with the desktop's default handler; tests replace it.
    static std::function<bool(const QUrl&)>& UrlOpener();

  private:
    std::string programDir_;
    const TFTLanguage& language_;
};

}  // namespace vx
