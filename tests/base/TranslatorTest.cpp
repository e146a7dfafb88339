// SPDX-License-Identifier: MIT
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/Logger.h"
#include "base/Translator.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// Feeds language files, locale names and environment variables to Translator and checks the text,
// language and file name that come back. A key without a usable value comes back as "No
// Translation:" followed by the key, and several tests look for that marker to tell a miss from a
// hit. The helper writes a text to a sandbox file, loads it and hands the translator back by
// value, so the lookups happen after the sandbox object is gone. Two tests touch state shared by
// the whole process, the global logger and the environment, and put it back or unset it before
// they end.
Translator loaded(const std::string& content) {
    test::Sandbox sandbox;
    test::writeFile(sandbox.path("en.dat"), content);
    Translator translator;
    EXPECT_TRUE(translator.loadFile(sandbox.path("en.dat")));
    return translator;
}

TEST(Translator, ReadsTheLanguageFileFormat) {
    // A line splits at its first '=', so "formula=a=b#c" gives "a=b#c". Spaces are dropped from
    // the key (" open _folder " is found as "open_folder") but a tab stays, and the value keeps
    // its leading space, as in " Leave". A '#' makes a comment in the first column alone, so "
    // #hash" is an entry.
    const Translator t = loaded(
        "# comment=with equals\n"
        "exit = Leave\n"
        " open _folder =Open\n"
        "tab\tkey=tabbed\n"
        "formula=a=b#c\n"
        "exit=second wins not\n"
        "=no key\n"
        "empty=\n"
        "   =spaces only\n"
        "no equals here\n"
        " #hash=entry\n"
        "crlf=line\r\n"
        "last=no line end");
    // The misses matter as much as the hits: keys are case-sensitive, an empty value counts as no
    // translation, and looking up "#comment" proves that the comment line was not stored with its
    // space removed.
    const std::pair<const char*, const char*> cases[] = {
        {"exit", " Leave"},
        {"open_folder", "Open"},
        {"tab\tkey", "tabbed"},
        {"formula", "a=b#c"},
        {"#hash", "entry"},
        {"crlf", "line"},
        {"last", "no line end"},
        {"Exit", "No Translation:Exit"},
        {"empty", "No Translation:empty"},
        {"#comment", "No Translation:#comment"},
        {"", "No Translation:"},
    };
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(t.translate(key), value) << "key '" << key << "'";
    }
}

TEST(Translator, ReadsRenamedKeysUnderTheirCurrentNames) {
    const Translator earlier = loaded(
        "open_registry_failed=cannot open\n"
        "cannot_find_exectable_program=no program\n");
    // The file holds just the earlier key, while the lookup uses the current one, so language
    // files written with the old names still work.
    EXPECT_EQ(earlier.translate("desktop_settings_open_failed"), "cannot open");
    EXPECT_EQ(earlier.translate("program_file_not_found"), "no program");

    // Both names in one file: the first line wins, as for any repeated key.
    const Translator both = loaded(
        "desktop_settings_open_failed=current\n"
        "open_registry_failed=earlier\n");
    EXPECT_EQ(both.translate("desktop_settings_open_failed"), "current");
}

TEST(Translator, TakesTheOneFormForOneThingWhereTheFileHasIt) {
    // The "_one" form is taken for a count of exactly 1; 0, 2 and -1 take the plain key. "rows"
    // has no "rows_one", so 1 falls back to "rows". The %1 comes back unfilled, and a miss names
    // the key that was asked for, without the suffix.
    const Translator t = loaded(
        "files=%1 files\n"
        "files_one=%1 file\n"
        "rows=%1 行\n");
    const struct {
        const char* key;
        long long count;
        const char* text;
    } kCases[] = {
        {"files", 0, "%1 files"},  {"files", 1, "%1 file"}, {"files", 2, "%1 files"},
        {"files", -1, "%1 files"}, {"rows", 1, "%1 行"},    {"gone", 1, "No Translation:gone"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(t.translatePlural(c.key, c.count), c.text) << c.key << " " << c.count;
    }
}

TEST(Translator, ChoosesTheLanguageFromTheLocale) {
    test::Sandbox sandbox;
    Logger::global().init(sandbox.root(), "vexel_log", true);
    struct Case {
        std::optional<std::string> locale;
        const char* file;
        bool chinese;
        const char* logLine;
    };
    // A null logLine means the case must write nothing at all, which differs from having no
    // locale: that also picks en.dat but does log a line. The log texts are compared as spelled
    // here.
    const Case cases[] = {
        {"zh_CN.UTF-8", "zh.dat", true, "language info: chinsee user"},
        {"zh_TW", "zh.dat", true, "language info: chinsee user"},
        {"en_US.UTF-8", "en.dat", false, nullptr},
        {std::nullopt, "en.dat", false, "language info: not chinese user"},
    };
    for (const auto& c : cases) {
        // The log file grows across the cases, so its size is taken first and the text before it
        // is cut off. Otherwise the line from the first Chinese case would also satisfy the
        // second.
        const auto before = test::readFile(sandbox.path("vexel_log.txt")).size();
        Translator translator;
        EXPECT_EQ(translator.chooseLanguageFile(c.locale), c.file);
        EXPECT_EQ(translator.language() == Language::Chinese, c.chinese);
        const auto written = test::readFile(sandbox.path("vexel_log.txt")).substr(before);
        if (c.logLine == nullptr) {
            EXPECT_EQ(written, "");
        } else {
            EXPECT_NE(written.find(c.logLine), std::string::npos) << written;
        }
    }
    Logger::global().init(sandbox.root(), "vexel_log", false);
}

TEST(Translator, ReadsTheLocaleFromTheEnvironmentInOrder) {
    // The desktop's language list comes first, from its first language shipped.
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // "fr_FR:zh_CN:en" skips French and yields "zh_CN". A list with no shipped language, or an
    // empty one, falls through to LC_ALL, whose value is returned as it stands even though German
    // is not shipped.
    for (const auto& [list, taken] : {std::pair{"fr_FR:zh_CN:en", "zh_CN"},
                                      {"en_GB", "en_GB"},
                                      {"fr:de", "de_DE.UTF-8"},
                                      {"", "de_DE.UTF-8"}}) {
        ::setenv("LANGUAGE", list, 1);
        EXPECT_EQ(Translator::userLocaleName(), taken) << list;
    }
    ::unsetenv("LANGUAGE");
    ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
    ::setenv("LC_MESSAGES", "en_GB.UTF-8", 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(Translator::userLocaleName(), "zh_CN.UTF-8");
    ::setenv("LC_ALL", "", 1);
    // An empty LC_ALL counts as unset, so LC_MESSAGES is next in line, and LANG after that.
    EXPECT_EQ(Translator::userLocaleName(), "en_GB.UTF-8");
    ::unsetenv("LC_MESSAGES");
    EXPECT_EQ(Translator::userLocaleName(), "de_DE.UTF-8");
    ::unsetenv("LANG");
    ::unsetenv("LC_ALL");
    // With none of the variables left the result is nullopt rather than an empty string, the same
    // input the locale test above passes for an unknown locale.
    EXPECT_EQ(Translator::userLocaleName(), std::nullopt);
}

TEST(Translator, MissingFileLeavesEveryKeyUntranslated) {
    test::Sandbox sandbox;
    Translator translator;
    EXPECT_FALSE(translator.loadFile(sandbox.path("language/en.dat")));
    EXPECT_EQ(translator.translate("add_download"), "No Translation:add_download");
}

TEST(Translator, ShippedFilesDefineEveryKey) {
    const char* keys[] = {
        "error",
        "prompt",
        "create_config_folder_failed",
        "initial_rpc_failed",
        "desktop_settings_open_failed",
        "write_registry_failed",
        "program_file_not_found",
        "operation_failed",
        "all_changes_will_be_dropped",
        "waiting",
        "get_tracker",
        "get_trackerlist_success",
        "get_trackerlist_failed",
        "cannot_recognise_download",
        "download_error",
        "add_download",
        "open_folder",
        "resource_nav",
        "config",
        "hide_widget",
        "show_widget",
        "use_tips",
        "exit",
        "no_tray_notice",
        "download_finished_prompt",
        "download_error_prompt",
        "bt_download_finished_prompt",
        "get_bt_download_task",
        "get_cannot_recognise_task",
        "notice_open_folder",
        "file_chooser_title",
        "file_chooser_select_all",
        "file_chooser_select_none",
        "file_chooser_total",
        "file_chooser_start",
        "file_chooser_cancel",
    };
    for (const char* locale : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
        Translator translator;
        // A failed load ends the test here, since the lookups below would otherwise report all the
        // keys as missing.
        ASSERT_TRUE(translator.loadLanguage(test::binaryDir() + "/", std::string(locale)));
        for (const char* key : keys) {
            // With a start position of 0, rfind can match at the very beginning only, so npos
            // means the text does not start with the marker. A key that is present but has an
            // empty value fails here too.
            EXPECT_EQ(translator.translate(key).rfind("No Translation:", 0), std::string::npos)
                << locale << " " << key;
        }
    }
}

}  // namespace
}  // namespace vexel
