// SPDX-License-Identifier: MIT
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Translator.h"
#include "platform/linux/XdgDesktopIntegration.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUserPrompt.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The number in "...(error code N)" after `prefix` in the log; -1 when absent.
int errorCodeAfter(const std::string& log, const std::string& prefix) {
    // Only the first occurrence of the prefix is looked at. With a prefix ending in "(error code "
    // and a log holding "...(error code 20)", the digits run up to the closing bracket and the
    // result is 20.
    const auto at = log.find(prefix);
    if (at == std::string::npos) {
        return -1;
    }
    const auto digits = at + prefix.size();
    const auto close = log.find(')', digits);
    const std::string code = log.substr(digits, close - digits);
    // Without a closing bracket the text cut out above is the rest of the log, so that case is
    // refused here. std::stoi would throw on an empty text or one that starts with letters, and
    // would stop quietly at "20x"; digits alone get past this check.
    if (close == std::string::npos || code.empty() ||
        code.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(code);
}

// GoogleTest builds a new fixture for each test, so no entry or recorded box carries over. The
// tests ask twice: through the integration's own getters, and through dex, xdg-mime and
// desktop-file-validate, which read the written files on their own. An entry that only this
// program understands would therefore still fail.
class XdgDesktopIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Translator::global().loadFile(VEXEL_LANGUAGE_DIR "/en.dat");
        // The folder comes first because both programs are placed in it. m_integration was already
        // constructed with m_exePath by then, so the program file appears only after the object
        // that refers to it.
        std::filesystem::create_directories(m_sandbox.path("opt"));
        makeProgram(m_exePath);
        // xdg-mime passes over a default whose program cannot run.
        makeProgram(m_sandbox.path("opt/vexel-open"));
    }

    static void makeProgram(const std::string& path) {
        test::writeFile(path, "#!/bin/sh\n");
        // The default mode of permissions() replaces the old bits, leaving read, write and execute
        // for the owner alone. The execute bit makes the file count as a program; the script
        // itself has no commands.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    // What a program prints when run in the sandbox's environment.
    std::string run(std::vector<std::string> argv) {
        // ChildProcess opens its log for appending, so the old file has to go first. Otherwise the
        // second dexList() of a test would still show the command printed by the first, and a
        // check that nothing is started would fail. Standard error lands in the same file, and the
        // exit code is not looked at.
        const std::string out = m_sandbox.path("run.out");
        std::filesystem::remove(out);
        test::ChildProcess process(std::move(argv), out);
        process.waitFor(std::chrono::seconds(20));
        return test::readFile(out);
    }
    // Here -a picks the autostart entries, -e names the desktop environment to act for, and -d
    // makes it a dry run, so the commands are printed and not started.
    std::string dexList() { return run({"dex", "-a", "-e", "TEST", "-d"}); }
    // desktop-file-validate's errors on a written entry; empty when valid.
    std::string validationErrors(const std::string& entryPath) {
        const std::string out = m_sandbox.path("validate.out");
        test::ChildProcess process({"desktop-file-validate", entryPath}, out);
        const auto code = process.waitFor(std::chrono::seconds(20));
        // An empty optional never equals 0, so a validator still running after 20 seconds is
        // reported as "exit -1: ...". One that could not be started gives "exit 127: ...", so a
        // missing tool fails the test and does not pass for a valid entry.
        if (code == 0) {
            return {};
        }
        return "exit " + std::to_string(code.value_or(-1)) + ": " + test::readFile(out);
    }
    // The answer is the desktop file's name as xdg-mime prints it, with a line end and possibly
    // error output around it, so the tests look for a substring and do not compare for equality.
    std::string defaultHandler(const char* type = XdgDesktopIntegration::kTorrentType) {
        return run({"xdg-mime", "query", "default", type});
    }
    // Keeps the order in which the boxes were asked for, so a test can check order and number
    // together. The style is left out.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (const auto& shown : m_prompt.messageBoxes()) {
            texts.push_back(shown.text + " | " + shown.caption);
        }
        return texts;
    }

    // Members are initialised in the order they are declared: m_exePath needs the sandbox, and
    // m_integration needs both the path and the prompt. Moving m_sandbox or m_prompt below their
    // users would hand out objects that do not exist yet.
    test::Sandbox m_sandbox;
    test::LogCapture m_log;
    test::FakeUserPrompt m_prompt;
    std::string m_exePath = m_sandbox.path("opt/vexel");
    XdgDesktopIntegration m_integration{m_exePath, m_prompt};
};

TEST_F(XdgDesktopIntegrationTest, AutostartWrittenRecognisedAndSwitchedOff) {
    EXPECT_FALSE(m_integration.isAutostart());
    ASSERT_TRUE(m_integration.enableAutostart());
    EXPECT_EQ(validationErrors(m_integration.autostartPath()), "");
    // The command is read back as one line, program and argument together, which is the same text
    // dex is expected to run further down.
    EXPECT_EQ(m_integration.readReg(), m_exePath + " -auto");
    EXPECT_TRUE(m_integration.isAutostart());
    EXPECT_THAT(dexList(), HasSubstr("Executing command: " + m_exePath + " -auto"));

    ASSERT_TRUE(m_integration.disableAutostart());
    // Switching off leaves the file in place and marks it hidden. To the desktop a hidden entry
    // counts as deleted, so readReg() has to come back empty although the file can still be read.
    EXPECT_THAT(test::readFile(m_integration.autostartPath()), HasSubstr("Hidden=true"));
    EXPECT_EQ(m_integration.readReg(), "");
    EXPECT_FALSE(m_integration.isAutostart());
    EXPECT_THAT(dexList(), Not(HasSubstr("Executing command")));
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
}

TEST_F(XdgDesktopIntegrationTest, AnotherCopysEntryIsNotThisCopys) {
    // Both copies have the same file name and differ only in the folder, so comparing names alone
    // would make m_integration take the other copy's entry for its own.
    makeProgram(m_sandbox.path("vexel"));
    XdgDesktopIntegration other(m_sandbox.path("vexel"), m_prompt);
    ASSERT_TRUE(other.enableAutostart());
    EXPECT_TRUE(other.isAutostart());
    EXPECT_FALSE(m_integration.isAutostart());
    EXPECT_THAT(dexList(), HasSubstr("Executing command: " + m_sandbox.path("vexel") + " -auto"));
}

TEST_F(XdgDesktopIntegrationTest, PathWithSpacesIsQuoted) {
    std::filesystem::create_directories(m_sandbox.path("my programs"));
    const std::string spaced = m_sandbox.path("my programs/vexel");
    makeProgram(spaced);
    XdgDesktopIntegration copy(spaced, m_prompt);
    ASSERT_TRUE(copy.enableAutostart());
    EXPECT_TRUE(copy.isAutostart());
    // The quotes enclose the program only and -auto stays outside. Unquoted, the line would be
    // split at the space, giving a program ending in "/my" with "programs/vexel" as its first
    // argument.
    EXPECT_THAT(test::readFile(copy.autostartPath()), HasSubstr("Exec=\"" + spaced + "\" -auto"));
    // dex prints the command after parsing the entry, so the quotes are gone here while the space
    // is still part of the path.
    EXPECT_THAT(dexList(), HasSubstr("Executing command: " + spaced + " -auto"));
}

TEST_F(XdgDesktopIntegrationTest, MissingProgramIsNotRegistered) {
    // Nothing creates the folder "gone", so the program is missing when autostart is switched on.
    XdgDesktopIntegration missing(m_sandbox.path("gone/vexel"), m_prompt);
    EXPECT_FALSE(missing.enableAutostart());
    // ElementsAre also fixes the number: one box, and no second one for the same failure.
    EXPECT_THAT(shownTexts(), ::testing::ElementsAre(translate("program_file_not_found") + " | " +
                                                     translate("error")));
    EXPECT_THAT(m_log.text(),
                HasSubstr("Reg error(enableAutostart): cannot find exectable program"));
}

TEST_F(XdgDesktopIntegrationTest, AssociationCreatedNamedAndRemoved) {
    EXPECT_FALSE(m_integration.isTorrentAssociated());
    m_integration.associateTorrentFiles();
    EXPECT_TRUE(m_integration.isTorrentAssociated());
    EXPECT_THAT(defaultHandler(), HasSubstr("vexel-open.desktop"));
    EXPECT_THAT(test::readFile(m_integration.mimeAppsPath()),
                HasSubstr("[Default Applications]\napplication/x-bittorrent=vexel-open.desktop;"));
    // Read before the association is removed, because removing it deletes this file.
    const std::string entry = test::readFile(m_integration.handlerPath());
    EXPECT_THAT(entry, HasSubstr("MimeType=application/x-bittorrent;"));
    // The entry starts vexel-open from the program's own folder, not the main program. %U is the
    // field where the desktop puts the files or links to open, several at once if need be.
    EXPECT_THAT(entry, HasSubstr("Exec=" + m_sandbox.path("opt/vexel-open") + " %U"));
    EXPECT_EQ(validationErrors(m_integration.handlerPath()), "");

    m_integration.dissociateTorrentFiles();
    EXPECT_FALSE(m_integration.isTorrentAssociated());
    EXPECT_FALSE(std::filesystem::exists(m_integration.handlerPath()));
    EXPECT_THAT(test::readFile(m_integration.mimeAppsPath()), Not(HasSubstr("vexel-open")));
    EXPECT_THAT(defaultHandler(), Not(HasSubstr("vexel-open.desktop")));
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
}

TEST_F(XdgDesktopIntegrationTest, AssociationTakenOverFromAnotherHandler) {
    std::filesystem::create_directories(m_sandbox.path("data/applications"));
    // A program that runs: xdg-mime passes over an entry whose Exec does not.
    test::writeFile(m_sandbox.path("data/applications/other.desktop"),
                    "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\n"
                    "MimeType=application/x-bittorrent;\n");
    // The list holds another type in the same section and a second section after it. Both have to
    // survive the takeover; only the torrent line may change.
    test::writeFile(m_integration.mimeAppsPath(),
                    "[Default Applications]\ntext/plain=editor.desktop;\n"
                    "application/x-bittorrent=other.desktop;\n\n[Added Associations]\n"
                    "image/png=viewer.desktop;\n");
    // Shows that the other handler really answers first, so the change seen below comes from
    // associateTorrentFiles().
    EXPECT_THAT(defaultHandler(), HasSubstr("other.desktop"));
    EXPECT_FALSE(m_integration.isTorrentAssociated());

    m_integration.associateTorrentFiles();
    EXPECT_TRUE(m_integration.isTorrentAssociated());
    EXPECT_THAT(defaultHandler(), HasSubstr("vexel-open.desktop"));
    const std::string list = test::readFile(m_integration.mimeAppsPath());
    EXPECT_THAT(list, HasSubstr("text/plain=editor.desktop;"));
    EXPECT_THAT(list, HasSubstr("[Added Associations]\nimage/png=viewer.desktop;"));
    // The earlier handler is replaced, not kept as a second choice behind vexel-open.desktop.
    EXPECT_THAT(list, Not(HasSubstr("other.desktop")));
}

TEST_F(XdgDesktopIntegrationTest, SystemTorrentClientGivesWayAndGetsItBack) {
    // Installed as a package would: its entry, the cache update-desktop-database
    // writes and a distribution default, all in a system data folder.
    const std::string system = m_sandbox.path("xdgdata/applications");
    std::filesystem::create_directories(system);
    test::writeFile(system + "/org.qbittorrent.qBittorrent.desktop",
                    "[Desktop Entry]\nType=Application\nName=qBittorrent\nExec=/bin/true %U\n"
                    "MimeType=application/x-bittorrent;x-scheme-handler/magnet;\n");
    test::writeFile(
        system + "/mimeinfo.cache",
        "[MIME Cache]\napplication/x-bittorrent=org.qbittorrent.qBittorrent.desktop;\n");
    test::writeFile(system + "/mimeapps.list",
                    "[Default Applications]\n"
                    "application/x-bittorrent=org.qbittorrent.qBittorrent.desktop;\n");
    EXPECT_THAT(defaultHandler(), HasSubstr("org.qbittorrent.qBittorrent.desktop"));

    m_integration.associateTorrentFiles();
    EXPECT_TRUE(m_integration.isTorrentAssociated());
    EXPECT_THAT(defaultHandler(), HasSubstr("vexel-open.desktop"));

    m_integration.dissociateTorrentFiles();
    EXPECT_FALSE(m_integration.isTorrentAssociated());
    // Nothing has to be restored in the system folder: once the user's own list no longer names a
    // torrent handler, the lookup reaches the distribution default again.
    EXPECT_THAT(defaultHandler(), HasSubstr("org.qbittorrent.qBittorrent.desktop"));
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
}

// Both associations share one entry: its MimeType follows what is switched
// on, it goes with the last one, and the magnet handler the user had before
// gets the links back, whichever association is switched off first.
TEST_F(XdgDesktopIntegrationTest, MagnetAssociationGivesLinksBackToThePreviousHandler) {
    constexpr const char* kMagnet = XdgDesktopIntegration::kMagnetType;
    std::filesystem::create_directories(m_sandbox.path("data/applications"));
    test::writeFile(m_sandbox.path("data/applications/other.desktop"),
                    "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %U\n"
                    "MimeType=x-scheme-handler/magnet;\n");
    // Serves as the starting list of each round and as the exact text expected at its end.
    const std::string before =
        "[Default Applications]\ntext/plain=editor.desktop;\n"
        "x-scheme-handler/magnet=other.desktop;\n";
    for (const bool torrentOffFirst : {true, false}) {
        test::writeFile(m_integration.mimeAppsPath(), before);
        // In the second round this also shows that the first one left nothing behind that still
        // claims the links.
        ASSERT_THAT(defaultHandler(kMagnet), HasSubstr("other.desktop"));
        m_integration.associateTorrentFiles();
        // Associating torrent files must leave magnet links with their present handler; each type
        // is switched on by its own call.
        EXPECT_FALSE(m_integration.isMagnetAssociated());
        m_integration.associateMagnetLinks();
        EXPECT_TRUE(m_integration.isMagnetAssociated());
        EXPECT_TRUE(m_integration.isTorrentAssociated());
        EXPECT_THAT(defaultHandler(kMagnet), HasSubstr("vexel-open.desktop"));
        // The torrent type comes first and the line ends right after the magnet type, so the check
        // fixes both the order and the absence of further types.
        EXPECT_THAT(test::readFile(m_integration.handlerPath()),
                    HasSubstr("MimeType=application/x-bittorrent;x-scheme-handler/magnet;\n"));
        EXPECT_EQ(validationErrors(m_integration.handlerPath()), "");

        if (torrentOffFirst) {
            m_integration.dissociateTorrentFiles();
            EXPECT_FALSE(m_integration.isTorrentAssociated());
            EXPECT_TRUE(m_integration.isMagnetAssociated());
            EXPECT_THAT(test::readFile(m_integration.handlerPath()),
                        HasSubstr("MimeType=x-scheme-handler/magnet;\n"));
            m_integration.dissociateMagnetLinks();
        } else {
            m_integration.dissociateMagnetLinks();
            EXPECT_TRUE(m_integration.isTorrentAssociated());
            const std::string entry = test::readFile(m_integration.handlerPath());
            EXPECT_THAT(entry, HasSubstr("MimeType=application/x-bittorrent;\n"));
            // Once the links are given back, the entry that stays for torrent files must not
            // mention the earlier magnet handler any more.
            EXPECT_THAT(entry, Not(HasSubstr("other.desktop")));
            m_integration.dissociateTorrentFiles();
        }
        EXPECT_FALSE(m_integration.isMagnetAssociated());
        EXPECT_THAT(defaultHandler(kMagnet), HasSubstr("other.desktop"));
        EXPECT_FALSE(std::filesystem::exists(m_integration.handlerPath()));
        // Compares the whole file, so a leftover section, blank line or changed order fails too.
        // The streamed value tells which round failed: 1 when torrent files were switched off
        // first, 0 otherwise.
        EXPECT_EQ(test::readFile(m_integration.mimeAppsPath()), before) << torrentOffFirst;
    }
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
}

// With no default of the user's own, the system's choice answers again.
TEST_F(XdgDesktopIntegrationTest, SystemMagnetHandlerGetsLinksBack) {
    const std::string system = m_sandbox.path("xdgdata/applications");
    std::filesystem::create_directories(system);
    test::writeFile(system + "/org.qbittorrent.qBittorrent.desktop",
                    "[Desktop Entry]\nType=Application\nName=qBittorrent\nExec=/bin/true %U\n"
                    "MimeType=application/x-bittorrent;x-scheme-handler/magnet;\n");
    constexpr const char* kMagnet = XdgDesktopIntegration::kMagnetType;
    ASSERT_THAT(defaultHandler(kMagnet), HasSubstr("org.qbittorrent.qBittorrent.desktop"));
    m_integration.associateMagnetLinks();
    EXPECT_THAT(defaultHandler(kMagnet), HasSubstr("vexel-open.desktop"));
    // Only the type switched on is listed: .torrent files stay where they were.
    EXPECT_THAT(defaultHandler(), HasSubstr("org.qbittorrent.qBittorrent.desktop"));
    // The user had no magnet default of their own, so there is none to remember, and the system's
    // handler must not be written down as if it were one.
    EXPECT_THAT(test::readFile(m_integration.handlerPath()),
                Not(HasSubstr(XdgDesktopIntegration::kPreviousMagnetKey)));
    m_integration.dissociateMagnetLinks();
    EXPECT_THAT(defaultHandler(kMagnet), HasSubstr("org.qbittorrent.qBittorrent.desktop"));
    // A magnet line left in the user's list would come before the system's choice, so none may
    // remain.
    EXPECT_THAT(test::readFile(m_integration.mimeAppsPath()), Not(HasSubstr("magnet")));
}

TEST_F(XdgDesktopIntegrationTest, FoldersThatCannotBeWrittenAreReported) {
    // The tests run as root, who may write anywhere: a file where a folder
    // belongs makes the folder unusable instead.
    test::writeFile(m_sandbox.path("config/autostart"), "");
    // The parent folder is needed so that a plain file can take the place of "applications" inside
    // it.
    std::filesystem::create_directories(m_sandbox.path("data"));
    test::writeFile(m_sandbox.path("data/applications"), "");

    EXPECT_FALSE(m_integration.isAutostart());
    EXPECT_FALSE(m_integration.enableAutostart());
    EXPECT_FALSE(m_integration.disableAutostart());
    m_integration.associateTorrentFiles();
    m_integration.dissociateTorrentFiles();

    const std::string open = translate("desktop_settings_open_failed") + " | " + translate("error");
    // Five calls are made above and exactly five boxes are expected, in this order; a missing or
    // doubled box fails as well.
    EXPECT_THAT(shownTexts(), ::testing::ElementsAre(open, open, open,
                                                     translate("write_registry_failed") + " | " +
                                                         translate("operation_failed"),
                                                     open));
    const std::string log = m_log.text();
    for (const std::string line :
         {"Reg error(readReg): open registry failed(error code ",
          "Reg error(enableAutostart): open registry failed(error code ",
          "Reg error(disableAutostart): open registry failed(error code ",
          "Reg error(deleteFileRelation): open registry failed(error code "}) {
        // The helper gives -1 for a missing or malformed line, and 0 would mean that no system
        // error was recorded, so only a real error number passes. Which number it is stays open.
        EXPECT_GT(errorCodeAfter(log, line), 0) << line;
    }
}

}  // namespace
}  // namespace vexel
