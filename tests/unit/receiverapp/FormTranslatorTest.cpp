// Whole-form translation by tag and the help lookup, shared by both
// programs.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "shared/FTLanguage.h"
#include "shared/ui/FormTranslator.h"
#include "shared/ui/HelpButton.h"
#include "shared/ui/HelpLookup.h"
#include "unit/receiverapp/QtTestApp.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

class TempFolder {
  public:
    TempFolder() {
        path_ = fs::temp_directory_path() / ("vx_formtranslator_" + std::to_string(::getpid()) +
                                             "_" + std::to_string(counter()++));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path write(const std::string& name, const std::string& content) const {
        const fs::path p = path_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

  private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    fs::path path_;
};

// English at base 1000, German at base 3000.
const char* kLanguageFile =
    "0=English|1000:9;Deutsch|3000:7;\n"
    "1010=Settings\n"
    "1020=Close{HINT}12\n"
    "1012=Closes#13the window\n"
    "1021=Speed\n"
    "1022=Slow{HINT}23\n"
    "1023=Moves slowly\n"
    "1030=Name\n"
    "1031=Use %appname%\n"
    "1032=Group\n"
    "1040=First page\n"
    "1041=Second page\n"
    "1050=Red\n"
    "1051=Green\n"
    "1052=Blue\n"
    "1060=Root\n"
    "1061=Child\n"
    "1062=Grandchild\n"
    "1063=Second root\n"
    "1070=&About\n"
    "1071=&Exit\n"
    "1072=Options\n"
    "1080=typed\n"
    "1090=Label text\n"
    "3010=Einstellungen\n"
    "3020=Schließen\n"
    "3070=&Info\n";

class FormTranslatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::OffscreenApp();
        const fs::path file = dir_.write("test.lng", kLanguageFile);
        lang_.SetErrorHandler([this](const std::string& m) { errors_.push_back(m); });
        lang_.SetSource(file.string());
        ASSERT_TRUE(lang_.GetInstance());
        ASSERT_EQ(lang_.CurrentLanguage(), 0);
    }
    TempFolder dir_;
    TFTLanguage lang_;
    std::vector<std::string> errors_;
};

}  // namespace

TEST_F(FormTranslatorTest, TagsAreDynamicPropertiesAndZeroWithout) {
    QObject o;
    EXPECT_EQ(TagOf(&o), 0);
    SetTag(&o, 905);
    EXPECT_EQ(TagOf(&o), 905);
    EXPECT_EQ(TagOf(nullptr), 0);
}

TEST_F(FormTranslatorTest, FormTitleAndControlsByTag) {
    QDialog form;
    form.setWindowTitle("built-in");
    SetTag(&form, 10);
    auto* close = new QPushButton("Close-builtin", &form);
    SetTag(close, 20);
    auto* untouched = new QPushButton("Tag zero", &form);
    untouched->setToolTip("own hint");
    auto* edit = new QLineEdit("old", &form);
    SetTag(edit, 30);
    auto* check = new QCheckBox("check", &form);
    SetTag(check, 31);
    auto* group = new QGroupBox("group", &form);
    SetTag(group, 32);
    auto* inGroup = new QLabel("label", group);  // owned through the group
    SetTag(inGroup, 90);
    auto* missing = new QLabel("keeps its caption", &form);
    SetTag(missing, 99);

    TranslateForm(lang_, &form);
    EXPECT_EQ(form.windowTitle(), "Settings");
    EXPECT_EQ(close->text(), "Close");
    EXPECT_EQ(close->toolTip(), "Closes\rthe window");
    EXPECT_EQ(untouched->text(), "Tag zero");
    EXPECT_EQ(untouched->toolTip(), "own hint");
    EXPECT_EQ(edit->text(), "Name");
    EXPECT_EQ(check->text(), "Use Vellox");
    EXPECT_EQ(group->title(), "Group");
    EXPECT_EQ(inGroup->text(), "Label text");
    EXPECT_EQ(missing->text(), "keeps its caption");
    EXPECT_TRUE(errors_.empty());

    // Another language: texts it lacks keep the captions they have.
    lang_.SetCurrentLanguage(1);
    TranslateForm(lang_, &form);
    EXPECT_EQ(form.windowTitle(), "Einstellungen");
    EXPECT_EQ(close->text(), "Schließen");
    EXPECT_EQ(edit->text(), "Name");
}

TEST_F(FormTranslatorTest, FormWithTagZeroKeepsItsTitle) {
    QDialog form;
    form.setWindowTitle("mine");
    TranslateForm(lang_, &form);
    EXPECT_EQ(form.windowTitle(), "mine");
}

TEST_F(FormTranslatorTest, TrackBarGetsTheCaptionAsHintUnlessItHasAHintText) {
    QWidget form;
    auto* plain = new QSlider(&form);
    SetTag(plain, 21);
    auto* hinted = new QSlider(&form);
    SetTag(hinted, 22);
    TranslateForm(lang_, &form);
    EXPECT_EQ(plain->toolTip(), "Speed");
    EXPECT_EQ(hinted->toolTip(), "Moves slowly");
}

TEST_F(FormTranslatorTest, PagesListsCombosAndTreesByTagPlusIndex) {
    QWidget form;
    auto* tabs = new QTabWidget(&form);
    tabs->addTab(new QWidget, "p1");
    tabs->addTab(new QWidget, "p2");
    tabs->addTab(new QWidget, "p3");
    SetTag(tabs, 40);
    auto* combo = new QComboBox(&form);
    combo->addItems({"r", "g", "b"});
    combo->setCurrentIndex(2);
    SetTag(combo, 50);
    auto* list = new QListWidget(&form);
    list->addItems({"r", "g", "b", "x"});
    list->setCurrentRow(1);
    SetTag(list, 50);
    auto* tree = new QTreeWidget(&form);
    auto* root = new QTreeWidgetItem(tree, QStringList{"root"});
    auto* child = new QTreeWidgetItem(root, QStringList{"child"});
    new QTreeWidgetItem(child, QStringList{"grandchild"});
    new QTreeWidgetItem(tree, QStringList{"second"});
    SetTag(tree, 60);

    TranslateForm(lang_, &form);
    EXPECT_EQ(tabs->tabText(0), "First page");
    EXPECT_EQ(tabs->tabText(1), "Second page");
    EXPECT_EQ(tabs->tabText(2), "p3");
    EXPECT_EQ(combo->itemText(0), "Red");
    EXPECT_EQ(combo->itemText(2), "Blue");
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(list->item(1)->text(), "Green");
    EXPECT_EQ(list->item(3)->text(), "x");
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(root->text(0), "Root");
    EXPECT_EQ(child->text(0), "Child");
    EXPECT_EQ(child->child(0)->text(0), "Grandchild");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Second root");
}

TEST_F(FormTranslatorTest, MenuItemsByTagUnlessTheirMenuIsExcluded) {
    QMenu menu;
    QAction* about = menu.addAction("&About-builtin");
    SetTag(about, 70);
    QMenu* sub = menu.addMenu("sub");
    SetTag(sub, 72);
    QAction* exit = sub->addAction("&Exit-builtin");
    SetTag(exit, 71);
    TranslateForm(lang_, &menu);
    EXPECT_EQ(about->text(), "&About");
    EXPECT_EQ(sub->title(), "Options");
    EXPECT_EQ(exit->text(), "&Exit");

    QMenu excluded;
    QAction* item = excluded.addAction("keep");
    SetTag(item, 70);
    AddTranslationExclusion(lang_, &excluded);
    EXPECT_TRUE(IsTranslationExcluded(lang_, &excluded));
    TranslateForm(lang_, &excluded);
    EXPECT_EQ(item->text(), "keep");
}

TEST_F(FormTranslatorTest, ExcludedControlsAndTheNoTranslationTagAreLeftAlone) {
    QWidget form;
    auto* a = new QPushButton("a", &form);
    SetTag(a, 20);
    auto* b = new QPushButton("b", &form);
    SetTag(b, 20);
    AddTranslationExclusion(lang_, b);
    auto* c = new QPushButton("c", &form);
    SetTag(c, 31);
    lang_.SetNoTransTag(31);
    TranslateForm(lang_, &form);
    EXPECT_EQ(a->text(), "Close");
    EXPECT_EQ(b->text(), "b");
    EXPECT_EQ(c->text(), "c");
}

namespace {
class HotkeyEditStandIn : public QLineEdit, public SelfTranslatingControl {
  public:
    using QLineEdit::QLineEdit;
    int HotkeyTag() const override { return 30; }
    void RefreshTexts(const TFTLanguage& lang) override {
        ++refreshed;
        setText(QString::fromStdString(lang.TranslateStr(HotkeyTag())));
    }
    int refreshed = 0;
};
}  // namespace

TEST_F(FormTranslatorTest, SelfTranslatingControlsRefreshThemselvesByTheirHotkeyTag) {
    QWidget form;
    auto* hk = new HotkeyEditStandIn("Ctrl+F9", &form);
    SetTag(hk, 20);  // its tag is not its text number
    TranslateForm(lang_, &form);
    EXPECT_EQ(hk->refreshed, 1);
    EXPECT_EQ(hk->text(), "Name");
    EXPECT_TRUE(hk->toolTip().isEmpty());
}

TEST_F(FormTranslatorTest, NothingWithoutALanguageFile) {
    TFTLanguage none;
    QDialog form;
    form.setWindowTitle("x");
    SetTag(&form, 10);
    TranslateForm(none, &form);
    EXPECT_EQ(form.windowTitle(), "x");
    TranslateForm(lang_, nullptr);  // no target: nothing happens
}

// ---- help lookup ----

TEST(HelpLookupTest, LocalManualWithTheKeywordAsAnchor) {
    test::OffscreenApp();
    TempFolder dir;
    dir.write("docs/09/manual.htm", "<html></html>");
    const std::string programDir = dir.path().string() + "/";
    const QUrl url = HelpAddress(programDir, "09", "sender");
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile().toStdString(), programDir + "docs/09/manual.htm");
    EXPECT_EQ(url.fragment(), "sender");
    // Without a keyword there is no anchor; a folder without trailing "/" works alike.
    const QUrl plain = HelpAddress(dir.path().string(), "09", "");
    EXPECT_FALSE(plain.hasFragment());
    EXPECT_EQ(plain.toLocalFile().toStdString(), programDir + "docs/09/manual.htm");
}

TEST(HelpLookupTest, NoLocalManualOpensTheWebManualWithTheSameAnchor) {
    test::OffscreenApp();
    TempFolder dir;
    const QUrl url = HelpAddress(dir.path().string(), "07", "misc");
    EXPECT_FALSE(url.isLocalFile());
    EXPECT_TRUE(url.toString().endsWith("/docs/07/manual.php#misc"))
        << url.toString().toStdString();
    EXPECT_TRUE(url.toString().startsWith("https://"));
    EXPECT_EQ(WebHelpAddress("07", "misc"), url);
    EXPECT_FALSE(HelpAddress("", "09", "").isLocalFile());
}

TEST(HelpLookupTest, RequestsGoThroughTheOpenerAndFollowTheLanguage) {
    test::OffscreenApp();
    TempFolder dir;
    dir.write("docs/07/manual.htm", "x");
    const fs::path file = dir.write("l.lng", "0=English|1000:9;Deutsch|3000:7;\n");
    TFTLanguage lang(file.string());
    std::vector<QUrl> opened;
    auto saved = HelpLookup::UrlOpener();
    HelpLookup::UrlOpener() = [&](const QUrl& u) {
        opened.push_back(u);
        return true;
    };
    {
        HelpLookup help(dir.path().string(), lang);
        EXPECT_TRUE(help.Open(""));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_FALSE(opened[0].isLocalFile());  // English has no local manual here
        lang.SetCurrentLanguage(1);
        EXPECT_TRUE(help.Open("network"));
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_TRUE(opened[1].isLocalFile());
        EXPECT_EQ(opened[1].fragment(), "network");
        help.InstallAsApplicationHelp();
    }
    // The installed help outlives the lookup object it was made from.
    THelpButton::RequestHelp("keys");
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].fragment(), "keys");
    THelpButton::SetHelpHandler({});
    HelpLookup::UrlOpener() = saved;
}
