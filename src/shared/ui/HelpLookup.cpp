#include "shared/ui/HelpLookup.h"

#include <QDesktopServices>
#include <QFileInfo>

#include "shared/FTLanguage.h"
#include "shared/ui/AboutBox.h"
#include "shared/ui/HelpButton.h"

namespace vx {

namespace {

constexpr const char* kLocalManual = "manual.htm";
constexpr const char* kWebManual = "manual.php";

void setAnchor(QUrl& url, const QString& keyword) {
    if (!keyword.isEmpty())
        url.setFragment(keyword);
}

}  // namespace

QUrl WebHelpAddress(const std::string& languageId, const QString& keyword) {
    // The product web server is the one the About box links to (one place for the host).
    QUrl url(QString::fromLatin1(kProductWebSite) + QStringLiteral("docs/") +
             QString::fromStdString(languageId) + QStringLiteral("/") +
             QString::fromLatin1(kWebManual));
    setAnchor(url, keyword);
    return url;
}

QUrl HelpAddress(const std::string& programDir, const std::string& languageId,
                 const QString& keyword, const std::function<bool(const QString&)>& fileExists) {
    QString dir = QString::fromStdString(programDir);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString file = dir + QStringLiteral("docs/") + QString::fromStdString(languageId) +
                         QStringLiteral("/") + QString::fromLatin1(kLocalManual);
    const bool exists =
        !dir.isEmpty() && (fileExists ? fileExists(file) : QFileInfo(file).isFile());
    if (!exists)
        return WebHelpAddress(languageId, keyword);
    QUrl url = QUrl::fromLocalFile(file);
    setAnchor(url, keyword);
    return url;
}

HelpLookup::HelpLookup(std::string programDir, const TFTLanguage& language)
    : programDir_(std::move(programDir)), language_(language) {}

QUrl HelpLookup::Address(const QString& keyword) const {
    return HelpAddress(programDir_, language_.CurLanguageIDStr(), keyword);
}

bool HelpLookup::Open(const QString& keyword) const {
    const QUrl url = Address(keyword);
    return UrlOpener() ? UrlOpener()(url) : false;
}

void HelpLookup::InstallAsApplicationHelp() const {
    // A copy of the lookup: the handler may outlive this object (the language may not).
    THelpButton::SetHelpHandler([lookup = *this](const QString& keyword) { lookup.Open(keyword); });
}

std::function<bool(const QUrl&)>& HelpLookup::UrlOpener() {
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}

}  // namespace vx
