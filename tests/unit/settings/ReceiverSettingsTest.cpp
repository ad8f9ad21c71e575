#include <gtest/gtest.h>

#include <vector>

#include "receiver/ReceiverSettings.h"
#include "unit/settings/MemoryFileSystem.h"

namespace vx {
namespace {

using test::MemoryFileSystem;
using Setting = ReceiverSettingsFile::Setting;

constexpr const char* kUserFile = "/home/u/.config/Vellox/config.ini";

struct ReceiverFixture : ::testing::Test {
    MemoryFileSystem fs;
    SettingsFile file{fs};
    DataFolders folders;
    ReceiverSettingsFile settings;
    ReceiverSettingsFile::LoadContext ctx;
    std::vector<std::string> saveErrors;

    void SetUp() override {
        fs.AddDir("/prog");
        fs.AddDir("/home/u/.config/Vellox");
        folders.ProgramDir = "/prog/";
        folders.SettingsDir = "/home/u/.config/Vellox/";
        folders.CommonDataDir = "/etc/xdg/Vellox/";
        ctx.now = std::chrono::system_clock::from_time_t(1700000000);
        ctx.desktopRight = 1920;
        ctx.desktopTop = 0;
        settings.SetOnSaveError([this](const std::string& e) { saveErrors.push_back(e); });
    }
    void Load(const std::string& userFile) {
        fs.AddFile(kUserFile, userFile);
        settings.LoadSettings(file, folders, ctx);
    }
    IniFile Saved() { return IniFile::Parse(fs.files.at(file.writePath())); }
};

TEST_F(ReceiverFixture, MissingKeysGiveTheDefaults) {
    Load("");
    const ReceiverSettingsValues& v = settings.values();
    EXPECT_FALSE(v.serverDisabled);
    EXPECT_FALSE(v.blockSettings);
    EXPECT_TRUE(v.canClick);
    EXPECT_TRUE(v.canKeys);
    EXPECT_FALSE(v.exclusive);
    EXPECT_TRUE(v.overrideFontSize);
    EXPECT_EQ(v.fontSize, 8);
    EXPECT_EQ(v.localName, "%USERNAME%");
    EXPECT_EQ(v.localColor, 12639424);
    EXPECT_EQ(v.tcpPort, 2048);
    EXPECT_EQ(v.udpPort, 1281);
    EXPECT_EQ(v.updateMode, 1);
    EXPECT_EQ(v.nextUpdate, ctx.now + std::chrono::hours(48));
    EXPECT_EQ(v.maxSenderVersion, 0);
    EXPECT_EQ(v.installSenderVersion, 0);
    EXPECT_FALSE(v.doProxy);
    EXPECT_EQ(v.proxyAddr, "");
    EXPECT_EQ(v.proxyPort, 80);
    EXPECT_EQ(v.proxyUsr, "");
    EXPECT_EQ(v.proxyPass, "");
    EXPECT_TRUE(v.multiKeys);
    EXPECT_EQ(v.blockedApps, "");
    EXPECT_TRUE(v.showPortInfo);
    EXPECT_TRUE(v.showUpdateDlg);
    EXPECT_TRUE(v.showVMWarn);
    EXPECT_TRUE(v.showMultRec);
    EXPECT_EQ(v.interfaceLanguage, 0);
    EXPECT_EQ(v.ctrlPanelWidth, 216);
    EXPECT_EQ(v.ctrlPanelHeight, 274);
    EXPECT_EQ(v.ctrlPanelLeft, 1920 - 216);
    EXPECT_EQ(v.ctrlPanelTop, 0);
    EXPECT_FALSE(v.ctrlPanelVisible);
    EXPECT_TRUE(v.ctrlPanelExpanded);
}

TEST_F(ReceiverFixture, ValuesThatDoNotConvertGiveTheDefaults) {
    Load(
        "[Network]\nTCPPort=20x48\nUDPPort=\n[Dialogs]\nCtrlPanelWidth=300\n"
        "CtrlPanelLeft=left\n[Updates]\nNextUpdate=tomorrow\nMode=9999999999\n");
    EXPECT_EQ(settings.TCPPort(), 2048);
    EXPECT_EQ(settings.UDPPort(), 1281);
    EXPECT_EQ(settings.UpdateMode(), 1);
    EXPECT_EQ(settings.NextUpdate(), ctx.now + std::chrono::hours(48));
    // The left edge's default uses the width just read.
    EXPECT_EQ(settings.CtrlPanelLeft(), 1920 - 300);
}

TEST_F(ReceiverFixture, SavingKeepsUnknownKeysAndNeverWritesTheAppLists) {
    Load(
        "[General]\nAllowRemoteCursors=0\nFutureOption=abc\n"
        "[Expert]\nBlockedApps=game.exe|vlc\nAllowedApps=\n"
        "[SomethingElse]\nx=1\n");
    EXPECT_TRUE(settings.ServerDisabled());
    EXPECT_EQ(settings.BlockedApps(), "game.exe|vlc");
    settings.setBlockedApps("changed");
    fs.files[kUserFile] =  // edited by hand while the program ran
        "[General]\nFutureOption=abc\n[Expert]\nBlockedApps=notepad\n[SomethingElse]\nx=1\n";
    ASSERT_TRUE(settings.SaveSettings(file));
    IniFile out = Saved();
    EXPECT_EQ(out.ReadString("Expert", "BlockedApps", "?"), "notepad");
    EXPECT_FALSE(out.HasKey("Expert", "AllowedApps"));
    EXPECT_EQ(out.ReadString("General", "FutureOption", ""), "abc");
    EXPECT_EQ(out.ReadInteger("SomethingElse", "x", 0), 1);
    EXPECT_EQ(out.ReadInteger("General", "AllowRemoteCursors", -1), 0);
}

TEST_F(ReceiverFixture, ANewFileHasEveryKeyInItsOrder) {
    Load("");
    fs.files.erase(kUserFile);
    ASSERT_TRUE(settings.SaveSettings(file));
    IniFile out = Saved();
    EXPECT_EQ(out.Sections(), (std::vector<std::string>{"General", "Network", "Updates", "Mouse",
                                                        "Expert", "Dialogs"}));
    EXPECT_EQ(out.Keys("General"),
              (std::vector<std::string>{"AllowRemoteCursors", "BlockSettings", "AllowRemoteClick",
                                        "AllowRemoteKeys", "Exclusive"}));
    EXPECT_EQ(
        out.Keys("Updates"),
        (std::vector<std::string>{"Mode", "NextUpdate", "MaxSenderVersion", "InstallSenderVersion",
                                  "DoProxy", "ProxyServer", "ProxyPort", "ProxyUsername"}));
    EXPECT_EQ(out.Keys("Mouse"),
              (std::vector<std::string>{"MasterFont", "FontSize", "Name", "Color"}));
    EXPECT_EQ(out.Keys("Expert"), std::vector<std::string>{"MultiKeys"});
    EXPECT_EQ(
        out.Keys("Dialogs"),
        (std::vector<std::string>{"ShowPortInfo", "ShowUpdateDlg", "ShowVMWarn", "ShowMultRec",
                                  "Language", "CtrlPanelLeft", "CtrlPanelTop", "CtrlPanelWidth",
                                  "CtrlPanelHeight", "CtrlPanelVisible", "CtrlPanelExpanded"}));
    EXPECT_EQ(out.ReadString("Mouse", "Name", ""), "%USERNAME%");  // stored unexpanded

    // What was saved loads back to the same values.
    ReceiverSettingsFile again;
    again.LoadSettings(file, folders, ctx);
    EXPECT_EQ(again.NextUpdate(), settings.NextUpdate());
    EXPECT_EQ(again.CtrlPanelLeft(), settings.CtrlPanelLeft());
    EXPECT_EQ(again.LocalColor(), settings.LocalColor());
}

TEST_F(ReceiverFixture, SaveDoesNothingBeforeLoad) {
    EXPECT_TRUE(settings.SaveSettings(file));
    EXPECT_EQ(fs.writes, 0);
}

TEST_F(ReceiverFixture, AFailedSaveReportsAndKeepsFileAndValues) {
    Load("[Network]\nTCPPort=3000\n");
    settings.setTCPPort(4000);
    fs.failWrites = true;
    EXPECT_FALSE(settings.SaveSettings(file));
    ASSERT_EQ(saveErrors.size(), 1u);
    EXPECT_NE(saveErrors[0].find("No space left"), std::string::npos);
    EXPECT_EQ(fs.files[kUserFile], "[Network]\nTCPPort=3000\n");
    EXPECT_EQ(settings.TCPPort(), 4000);
    fs.failWrites = false;  // the next save tries again
    EXPECT_TRUE(settings.SaveSettings(file));
    EXPECT_EQ(Saved().ReadInteger("Network", "TCPPort", 0), 4000);
}

TEST_F(ReceiverFixture, AnUnreadableTargetIsNotOverwritten) {
    Load("[Network]\nTCPPort=3000\n");
    fs.unreadable.insert(kUserFile);
    EXPECT_FALSE(settings.SaveSettings(file));
    ASSERT_EQ(saveErrors.size(), 1u);
    EXPECT_EQ(fs.writes, 0);
}

TEST_F(ReceiverFixture, OnlyTheCommonFileExists) {
    const std::string common =
        "[Network]\nTCPPort=5000\n[Expert]\nBlockedApps=game.exe\n[Site]\npolicy=1\n";
    fs.AddFile("/etc/xdg/Vellox/config.ini", common);
    settings.LoadSettings(file, folders, ctx);
    EXPECT_EQ(settings.TCPPort(), 5000);
    ASSERT_TRUE(settings.SaveSettings(file));
    EXPECT_EQ(fs.files["/etc/xdg/Vellox/config.ini"], common);
    IniFile user = IniFile::Parse(fs.files[kUserFile]);
    EXPECT_EQ(user.ReadInteger("Network", "TCPPort", 0), 5000);
    // The new per-user file starts from the common one: the hand-edited list and the other
    // section are not lost now that the per-user file wins.
    EXPECT_EQ(user.ReadString("Expert", "BlockedApps", ""), "game.exe");
    EXPECT_EQ(user.ReadInteger("Site", "policy", 0), 1);
    ReceiverSettingsFile next;
    next.LoadSettings(file, folders, ctx);
    EXPECT_EQ(file.readPath(), kUserFile);
    EXPECT_EQ(next.BlockedApps(), "game.exe");
}

TEST_F(ReceiverFixture, LanguageDefaultFromTheLocale) {
    // Locale language found at index 2 of the library: language 3, saved as 3.
    ctx.defaultLanguage = LanguageSettingDefault("0407", [](int id) { return id == 7 ? 2 : -1; });
    Load("");
    EXPECT_EQ(settings.InterfaceLanguage(), 3);
    ASSERT_TRUE(settings.SaveSettings(file));
    EXPECT_EQ(Saved().ReadInteger("Dialogs", "Language", 0), 3);

    EXPECT_EQ(LanguageSettingDefault("0409", [](int) { return -1; }), 0);
    int asked = -1;
    LanguageSettingDefault("04zz", [&](int id) { return asked = id, -1; });
    EXPECT_EQ(asked, 9);  // last digits not hexadecimal: 9
}

TEST_F(ReceiverFixture, SettersReportEveryWrite) {
    std::vector<std::pair<Setting, bool>> seen;
    settings.SetOnChange([&](Setting s, bool changed) { seen.emplace_back(s, changed); });
    settings.setTCPPort(2048);
    settings.setTCPPort(2048);
    settings.setLocalName("%COMPUTERNAME%");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(Setting::TCPPort, true));
    EXPECT_EQ(seen[1], std::make_pair(Setting::TCPPort, false));
    EXPECT_EQ(seen[2], std::make_pair(Setting::LocalName, true));

    settings.setShowVMWarn(false);
    settings.setShowMultRec(false);
    settings.ShowAllDialogs();
    EXPECT_TRUE(settings.ShowVMWarn());
    EXPECT_TRUE(settings.ShowMultRec());
}

// The proxy password: kept in the secret store, never written to the file.
struct ProxyPasswordFixture : ReceiverFixture {
    MemorySecretStore store;
    void SetUp() override {
        ReceiverFixture::SetUp();
        settings.SetSecretStore(&store);
    }
};

TEST_F(ProxyPasswordFixture, StoredInTheSecretStoreOnly) {
    Load("");
    settings.setProxyAddr("proxy.lan");
    settings.setProxyPass("s3cret");
    ASSERT_TRUE(settings.SaveSettings(file));
    EXPECT_EQ(store.secrets[ReceiverSettingsFile::kProxyPasswordKey], "s3cret");
    EXPECT_EQ(fs.files[kUserFile].find("s3cret"), std::string::npos);

    ReceiverSettingsFile again;
    again.SetSecretStore(&store);
    again.LoadSettings(file, folders, ctx);
    EXPECT_EQ(again.ProxyPass(), "s3cret");

    again.setProxyPass("");
    ASSERT_TRUE(again.SaveSettings(file));
    EXPECT_EQ(store.secrets.count(ReceiverSettingsFile::kProxyPasswordKey), 0u);
}

TEST_F(ProxyPasswordFixture, NoProxyServerNoStoreAccess) {
    struct CountingStore : MemorySecretStore {
        int loads = 0;
        std::optional<std::string> Load(const std::string& k) override {
            ++loads;
            return MemorySecretStore::Load(k);
        }
    } counting;
    settings.SetSecretStore(&counting);
    Load("[Updates]\nProxyUsername=bob\n");
    ASSERT_TRUE(settings.SaveSettings(file));
    EXPECT_EQ(counting.loads, 0);
    EXPECT_TRUE(counting.secrets.empty());
}

TEST_F(ProxyPasswordFixture, AClearPasswordMovesIntoTheStore) {
    Load("[Updates]\nProxyServer=proxy.lan\nProxyUsername=bob\nProxyPassword=old-clear\n");
    EXPECT_EQ(settings.ProxyPass(), "old-clear");
    ASSERT_TRUE(settings.SaveSettings(file));
    EXPECT_EQ(store.secrets[ReceiverSettingsFile::kProxyPasswordKey], "old-clear");
    EXPECT_FALSE(Saved().HasKey("Updates", "ProxyPassword"));
    EXPECT_EQ(Saved().ReadString("Updates", "ProxyUsername", ""), "bob");
}

TEST_F(ProxyPasswordFixture, TheStoreWinsOverAClearValue) {
    store.secrets[ReceiverSettingsFile::kProxyPasswordKey] = "from-store";
    Load("[Updates]\nProxyServer=proxy.lan\nProxyPassword=stale\n");
    EXPECT_EQ(settings.ProxyPass(), "from-store");
}

TEST_F(ProxyPasswordFixture, WithoutASecretServiceThePasswordIsNotWritten) {
    store.available = false;
    Load("[Updates]\nProxyServer=proxy.lan\n");
    settings.setProxyPass("s3cret");
    ASSERT_TRUE(settings.SaveSettings(file));
    EXPECT_EQ(fs.files[kUserFile].find("s3cret"), std::string::npos);

    // A clear value the user put there stays while it is the password in use, and goes
    // when the password is changed or cleared.
    fs.files[kUserFile] = "[Updates]\nProxyServer=proxy.lan\nProxyPassword=hand\n";
    ReceiverSettingsFile byHand;
    byHand.SetSecretStore(&store);
    byHand.LoadSettings(file, folders, ctx);
    ASSERT_TRUE(byHand.SaveSettings(file));
    EXPECT_EQ(Saved().ReadString("Updates", "ProxyPassword", ""), "hand");
    byHand.setProxyPass("new");
    ASSERT_TRUE(byHand.SaveSettings(file));
    EXPECT_FALSE(Saved().HasKey("Updates", "ProxyPassword"));
}

}  // namespace
}  // namespace vx
