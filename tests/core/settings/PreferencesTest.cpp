// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/SettingsFile.h"
#include "core/settings/PreferenceStore.h"
#include "core/settings/Preferences.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// One row per Settings-file preference: its stored name and default, and a
// value other than the default as the file holds it.
struct Row {
    Preference key;
    // Spelled out here and not taken from the model: a key renamed there would lose the values in
    // users' existing files, and fails the test.
    const char* storedName;
    PreferenceValue defaultValue;
    // Has to differ from the default, or reading it back would prove nothing: a key that was never
    // found gives the default too.
    PreferenceValue other;
    // Flags are stored as 1 or 0, numbers in decimal with their sign, and text as it is.
    const char* otherStored;
};

// The C++ type of a value decides its kind: true is a flag, 120 a number, and text is given as
// std::string. The folder and the categories hold semicolons, equals signs, quotes or non-ASCII
// letters, which must pass through the file unchanged.
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        {Preference::DeveloperMode, "developerMode", false, true, "1"},
        {Preference::ShowFloatingWindow, "isshowwidget", true, false, "0"},
        {Preference::StartFrontEnd, "isstartariang", true, false, "0"},
        {Preference::PreventSleep, "ispreventsystemsleep", false, true, "1"},
        {Preference::Upnp, "upnp", true, false, "0"},
        {Preference::WatchClipboard, "iswatchclipboard", false, true, "1"},
        {Preference::ChooseFiles, "choosefiles", false, true, "1"},
        {Preference::WindowTop, "windowtop", -1, 120, "120"},
        {Preference::WindowLeft, "windowleft", -1, -30, "-30"},
        {Preference::DownloadFolder, "dir", std::string(), std::string("/srv/下载 ; x=y"),
         "/srv/下载 ; x=y"},
        {Preference::TrackerHost, "trackerhost", std::string("trackerslist.com"),
         std::string("trackers.example:8443"), "trackers.example:8443"},
        {Preference::Language, "language", std::string(), std::string("zh"), "zh"},
        {Preference::DownloadNotices, "downloadnotices", true, false, "0"},
        {Preference::HistoryKeepDays, "historykeepdays", 0, 90, "90"},
        {Preference::HistoryKeepEntries, "historykeepentries", 0, 5000, "5000"},
        {Preference::ListenPort, "listenport", 0, 51413, "51413"},
        {Preference::DhtListenPort, "dhtlistenport", 0, 6881, "6881"},
        {Preference::Categories, "categories", std::string(),
         std::string(R"({"categories":[{"id":"video","name":"Clips; x=y"}]})"),
         R"({"categories":[{"id":"video","name":"Clips; x=y"}]})"},
        {Preference::SortByCategory, "sortbycategory", false, true, "1"},
        {Preference::QueueSchedule, "queueschedule", std::string(),
         std::string("weekly 1111100 22:00-06:00"), "weekly 1111100 22:00-06:00"},
        {Preference::SpeedPlan, "speedplan", std::string(),
         std::string("on 0000ff 0000ff 0000ff 0000ff 0000ff 000000 000000"),
         "on 0000ff 0000ff 0000ff 0000ff 0000ff 000000 000000"},
        {Preference::LimitedDownload, "limiteddownload", std::string("1M"), std::string("512K"),
         "512K"},
        {Preference::LimitedUpload, "limitedupload", std::string("256K"), std::string("64K"),
         "64K"},
        {Preference::SpeedLimited, "speedlimited", false, true, "1"},
    };
    return table;
}

// Three files are prepared first: one without the keys, one written by SettingsFile alone and one
// written by the model. The loop over the rows then compares all three, so reading and writing are
// each checked against SettingsFile and not only against one another.
TEST(Preferences, StoredNamesAndDefaultsReadAndWriteTheSettingsFileBothWays) {
    std::size_t inTheFile = 0;
    for (const PreferenceItem& item : Preferences::items()) {
        inTheFile += item.home == PreferenceHome::SettingsFile ? 1 : 0;
    }
    // A preference newly kept in the Settings file makes the counts differ and stops the test
    // here, until it gets a row.
    ASSERT_EQ(inTheFile, rows().size()) << "every Settings-file preference has a row";

    test::Sandbox sandbox;
    // A file without the keys: the defaults.
    const std::string empty = sandbox.path("empty.ini");
    test::writeFile(empty, "[Vexel]\nother=kept\n");
    const Preferences defaults(empty);
    // A file written with SettingsFile alone, key by key: the form in which
    // the program wrote each of these keys before they had a model.
    const std::string written = sandbox.path("written.ini");
    for (const Row& row : rows()) {
        ASSERT_TRUE(SettingsFile(written).writeText(row.storedName, row.otherStored));
    }
    // Made after the last write, so that the complete file is there to be read.
    const Preferences read(written);
    // The same values written through the model beside a line it does not
    // know, then read by SettingsFile and by a new model.
    const std::string through = sandbox.path("through.ini");
    test::writeFile(through, "[Vexel]\nother=kept\n");
    Preferences writer(through);
    for (const Row& row : rows()) {
        // One change per key, so each write has to keep the lines that the earlier ones left.
        writer.change({{row.key, row.other}});
    }
    const Preferences reread(through);

    for (const Row& row : rows()) {
        const PreferenceItem& item = Preferences::item(row.key);
        // Must stop the test on null, because building a std::string from a null pointer in the
        // next check is undefined.
        ASSERT_NE(item.storedName, nullptr) << row.storedName;
        EXPECT_EQ(std::string(item.storedName), row.storedName);
        EXPECT_EQ(item.defaultValue, row.defaultValue) << row.storedName;
        EXPECT_EQ(defaults.value(row.key), row.defaultValue) << row.storedName;
        EXPECT_EQ(read.value(row.key), row.other) << row.storedName;
        // The fallback ? is no row's stored text, so a key missing from the file cannot pass for a
        // written one.
        EXPECT_EQ(SettingsFile(through).readText(row.storedName, "?"), row.otherStored)
            << row.storedName;
        EXPECT_EQ(reread.value(row.key), row.other) << row.storedName;
    }
    // The line the model does not know has outlasted one write per row.
    EXPECT_EQ(SettingsFile(through).readText("other", ""), "kept");

    // Flags are numbers: any but 0 is on, text without digits is 0.
    const std::string byHand = sandbox.path("hand.ini");
    test::writeFile(byHand, "[Vexel]\nUPNP=yes\nisstartariang=2\nwindowtop=\n");
    const Preferences hand(byHand);
    // The default is on, so off shows that the line was used: UPNP is matched to upnp without
    // regard to case, and yes has no digits and counts as 0.
    EXPECT_FALSE(hand.flag(Preference::Upnp));
    EXPECT_TRUE(hand.flag(Preference::StartFrontEnd));
    // A key that is present but empty gives 0, not the default of -1, which is for an absent key.
    EXPECT_EQ(hand.number(Preference::WindowTop), 0);
}

// Records what the model hands to a store.
class RecordingStore : public PreferenceStore {
public:
    void write(Preference key, const PreferenceValue& value) override {
        writes.emplace_back(key, value);
    }
    // Kept in the order of the calls, so a test can compare the order of writing as well as the
    // values.
    PreferenceEdits writes;
};

// Follows one batch of edits to the places it may reach: the return value, the observer, the
// Settings file and the engine's store. Changed keys go to the first two, while the file and the
// store also get values that stayed the same.
TEST(Preferences, ObserversHearOnlyOfChangedKeysWhileEveryEditIsWritten) {
    test::Sandbox sandbox;
    const std::string ini = sandbox.path("Vexel.ini");
    Preferences preferences(ini);
    RecordingStore engine;
    // Only preferences whose home is the engine go to this store; those of the Settings file are
    // still written to the ini.
    preferences.setStore(PreferenceHome::Engine, &engine);
    std::vector<PreferenceSet> heard;
    // Each call adds one set, so the size of heard is the number of announcements.
    preferences.observe([&heard](const PreferenceSet& changed) { heard.push_back(changed); });

    // Learned from the engine: neither written nor announced.
    preferences.reload(Preference::Trackers, std::string("udp://a.example:1"));
    EXPECT_EQ(preferences.text(Preference::Trackers), "udp://a.example:1");
    EXPECT_TRUE(engine.writes.empty());
    EXPECT_TRUE(heard.empty());

    // Mixes edits that change a value, edits that repeat the present one and one of the wrong
    // kind. Trackers counts as unchanged only because the reload above already gave it this value.
    const PreferenceEdits edits{
        {Preference::Upnp, true},  // the default: unchanged
        {Preference::WatchClipboard, true},
        {Preference::Trackers, std::string("udp://a.example:1")},  // unchanged
        {Preference::DownloadLimit, std::string("1M")},
        {Preference::AutoShutdown, true},
        {Preference::ChooseFiles, 1},  // of another kind: ignored
    };
    // Three of the six edits remain: Upnp and Trackers repeat what is held, and ChooseFiles is a
    // flag that was given a number.
    const PreferenceSet changed{Preference::WatchClipboard, Preference::DownloadLimit,
                                Preference::AutoShutdown};
    EXPECT_EQ(preferences.change(edits), changed);
    // One call for the whole batch, not one for each changed key.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], changed);
    // Unchanged values are written all the same, in the editor's order.
    EXPECT_EQ(SettingsFile(ini).readText("upnp", "?"), "1");
    EXPECT_EQ(SettingsFile(ini).readText("iswatchclipboard", "?"), "1");
    // The fallback comes back, so the edit of the wrong kind left no line in the file, and the
    // flag below keeps its default.
    EXPECT_EQ(SettingsFile(ini).readText("choosefiles", "?"), "?");
    EXPECT_FALSE(preferences.flag(Preference::ChooseFiles));
    // Trackers is here although it did not change, and stands before DownloadLimit as in the
    // edits. AutoShutdown was announced as changed, yet it is not handed to this store.
    EXPECT_EQ(engine.writes,
              (PreferenceEdits{{Preference::Trackers, std::string("udp://a.example:1")},
                               {Preference::DownloadLimit, std::string("1M")}}));

    // Nothing changed: nobody hears of it.
    EXPECT_TRUE(preferences.change(edits).empty());
    // The same edits again find their values already held, so the set of changes is empty and the
    // count stays at the one call from before.
    EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
}  // namespace vexel
