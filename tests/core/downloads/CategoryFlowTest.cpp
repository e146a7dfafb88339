// SPDX-License-Identifier: MIT
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/Translator.h"
#include "core/downloads/CategoryDecision.h"
#include "core/downloads/CategorySorter.h"
#include "core/downloads/DownloadEvents.h"
#include "core/downloads/DownloadHistory.h"
#include "core/downloads/DownloadLink.h"
#include "core/downloads/DownloadOptions.h"
#include "core/rpc/NotificationListener.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/RpcClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUserPrompt.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;

// A link that names no file, a server that names it only in
// Content-Disposition, and a real engine: the category is known only once the
// engine has the name, and the finished file still ends in its folder.
class CategoryFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_served);
        for (const char* name : {"clip.mp4", "notes.pdf", "song.mp3"}) {
            test::writeFile(m_served + "/" + name, m_body);
        }
        test::writeFile(m_sandbox.path("config/user-dirs.dirs"),
                        "XDG_VIDEOS_DIR=\"$HOME/Filme\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
        m_web = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3",
                                     VEXEL_TEST_SUPPORT_DIR "/content_disposition_server.py",
                                     std::to_string(m_webPort), m_served},
            m_sandbox.path("http.log"));
        ASSERT_TRUE(test::waitForPort(m_webPort, 10s));
        ASSERT_TRUE(m_engine.start());
        ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
        ASSERT_TRUE(m_history.open(m_sandbox.path("state/history.sqlite")));
        m_sorter.setCategories(m_list, CategoryFolders(m_engine.downloadDir(), true, home()));
        m_events.setHistory(&m_history);
        m_events.setCategorySorter(&m_sorter);
        m_listener.start();
        for (int i = 0; i < 200 && !m_listener.connected(); ++i) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(m_listener.connected());
    }

    std::string home() const { return m_sandbox.path("home"); }

    std::string web(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_webPort) + path;
    }

    // Added as the request runner adds it: into the plan's folder, the plan
    // kept under the engine's gid.
    std::string add(const std::string& link, DownloadOptions options, const CategoryPlan& plan) {
        if (!plan.folder.empty()) {
            options.folder = plan.folder;
        }
        const AddResult added = m_rpc.addUri(link, engineOptions(options));
        EXPECT_EQ(added.status, AddStatus::Added) << added.reason;
        m_sorter.remember(added.gid, plan);
        return added.gid;
    }

    // Takes the engine's events as the ticker would, until the next finished
    // notice comes.
    test::FakeUserPrompt::Shown finishedNotice() {
        const std::string text = translate("download_finished_prompt");
        for (int i = 0; i < 300; ++i) {
            m_events.showNext();
            m_prompt.waitForNotification(text, 100ms);
            const auto shown = m_prompt.notifications();
            if (shown.size() > m_noticesSeen) {
                return shown[m_noticesSeen++];
            }
        }
        ADD_FAILURE() << "no notification; log:\n" << m_log.text();
        return {};
    }

    test::Sandbox m_sandbox;
    test::LogCapture m_log;
    const std::string m_served = m_sandbox.path("served");
    const std::string m_body = std::string(300000, 'c') + "end";
    const int m_webPort = test::freeTcpPort();
    std::unique_ptr<test::ChildProcess> m_web;
    test::TestEngine m_engine{m_sandbox.path("engine")};
    RpcClient m_rpc;
    test::FakeUserPrompt m_prompt;
    NotificationQueue m_notifications;
    NotificationListener m_listener{
        m_notifications, "ws://127.0.0.1:" + std::to_string(m_engine.rpcPort()) + "/jsonrpc"};
    DownloadEvents m_events{m_rpc, m_prompt, m_notifications};
    DownloadHistory m_history;
    CategorySorter m_sorter{m_history};
    const CategoryList m_list = CategoryList::builtIns();
    std::size_t m_noticesSeen = 0;
};

TEST_F(CategoryFlowTest, AFileNamedByTheServerLandsWholeInItsCategorysFolder) {
    const std::string link = web("/get?name=clip.mp4");
    // What the add dialog knows: a link whose path says nothing.
    const CategoryPlan early = m_sorter.plan(*DownloadLink::from(link), {});
    ASSERT_EQ(early.id, "other");
    ASSERT_FALSE(early.settled);
    EXPECT_TRUE(early.folder.empty()) << "the engine's own folder until the name is known";
    const std::string gid = add(link, {}, early);

    const auto notice = finishedNotice();
    const std::string sorted = home() + "/Filme/clip.mp4";
    EXPECT_EQ(notice.path, sorted);
    EXPECT_TRUE(test::readFile(sorted) == m_body) << "the file is whole";
    EXPECT_FALSE(std::filesystem::exists(m_engine.downloadDir() + "/clip.mp4"));
    EXPECT_FALSE(std::filesystem::exists(m_engine.downloadDir() + "/clip.mp4.aria2"));

    // The history keeps the decided category and where the file is.
    const auto entries = m_history.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].category, "video");
    EXPECT_EQ(entries[0].filePath, sorted);
    EXPECT_EQ(entries[0].dir, home() + "/Filme");
    EXPECT_EQ(m_history.category(gid), (DownloadHistory::CategoryChoice{"video", true}));
}

// A torrent's files stay where the engine seeds from, even when its category
// waited for the engine: here a single-file torrent fetched from its web seed.
TEST_F(CategoryFlowTest, ATorrentIsNotMovedFromWhereTheEngineSeeds) {
    const std::string torrent = m_sandbox.path("clip.torrent");
    test::ChildProcess mktorrent(
        {"mktorrent", "-w", web("/files/"), "-o", torrent, m_served + "/clip.mp4"},
        m_sandbox.path("mktorrent.log"));
    ASSERT_EQ(mktorrent.waitFor(30s), 0) << test::readFile(m_sandbox.path("mktorrent.log"));
    const AddResult added = m_rpc.addTorrent(torrent);
    ASSERT_EQ(added.status, AddStatus::Added) << added.reason;
    m_sorter.remember(added.gid, {"other", false, {}});

    const std::string seeded = m_engine.downloadDir() + "/clip.mp4";
    EXPECT_EQ(finishedNotice().path, seeded);
    EXPECT_TRUE(test::readFile(seeded) == m_body) << "the file is whole where it was fetched";
    EXPECT_FALSE(std::filesystem::exists(home() + "/Filme/clip.mp4"));
    EXPECT_EQ(m_history.category(added.gid), (DownloadHistory::CategoryChoice{"torrents", true}));
}

// The engine keeps a download's gid in its saved session, and the history
// keeps the category under it: both outlive a restart.
TEST_F(CategoryFlowTest, ACategoryOutlivesARestartOfTheEngineAndOfTheProgram) {
    const std::string link = web("/get?name=song.mp3");
    DownloadOptions options;
    options.fileName = "kept.mp3";
    const CategoryPlan plan = m_sorter.plan(*DownloadLink::from(link), options);
    ASSERT_EQ(plan.id, "music");
    nlohmann::json held = engineOptions(options);
    held["pause"] = "true";
    const AddResult added = m_rpc.addUri(link, held);
    ASSERT_EQ(added.status, AddStatus::Added) << added.reason;
    m_sorter.remember(added.gid, plan);
    ASSERT_TRUE(m_rpc.saveSession());

    test::TestEngine again{m_sandbox.path("again"),
                           {{"input-file", m_sandbox.path("engine/config/download.session")}}};
    ASSERT_TRUE(again.start());
    RpcClient rpc;
    ASSERT_TRUE(rpc.initial(again.secret(), again.rpcPort()));
    EXPECT_EQ(rpc.tellStatus(added.gid, {"status"}).value("status", ""), "paused");
    DownloadHistory reopened;
    ASSERT_TRUE(reopened.open(m_sandbox.path("state/history.sqlite")));
    EXPECT_EQ(reopened.category(added.gid), (DownloadHistory::CategoryChoice{"music", true}));
}

// A redirect names the file, a name typed by the user settles the category
// at once, a folder the user chose holds, and a download some other client
// added lies where it put it. Paths are below the sandbox's home or below the
// engine's download folder.
struct FlowCase {
    const char* name;
    const char* path;
    const char* typedName;
    bool ownFolder;
    bool addedHere;
    const char* expected;
    const char* category;
};

class CategoryFlowCaseTest : public CategoryFlowTest,
                             public ::testing::WithParamInterface<FlowCase> {};

TEST_P(CategoryFlowCaseTest, EachDownloadEndsWhereItBelongs) {
    const FlowCase& c = GetParam();
    const std::string link = web(c.path);
    DownloadOptions options;
    options.fileName = c.typedName;
    if (c.ownFolder) {
        options.folder = m_sandbox.path("home/mine");
    }
    const CategoryPlan plan = m_sorter.plan(*DownloadLink::from(link), options);
    const std::string gid =
        c.addedHere ? add(link, options, plan) : m_rpc.addUri(link, engineOptions(options)).gid;
    const std::string expected = std::string(c.expected).starts_with("downloads/")
                                     ? m_engine.downloadDir() + std::string(c.expected).substr(9)
                                     : home() + "/" + c.expected;
    EXPECT_EQ(finishedNotice().path, expected);
    EXPECT_TRUE(test::readFile(expected) == m_body) << expected;
    EXPECT_EQ(m_history.category(gid), (DownloadHistory::CategoryChoice{c.category, true}));
}

INSTANTIATE_TEST_SUITE_P(Downloads, CategoryFlowCaseTest,
                         ::testing::Values(FlowCase{"Redirect", "/go/notes", "", false, true,
                                                    "Dokumente/notes.pdf", "documents"},
                                           FlowCase{"TypedName", "/get?name=song.mp3", "typed.mp4",
                                                    false, true, "Filme/typed.mp4", "video"},
                                           FlowCase{"ChosenFolder", "/get?name=song.mp3", "", true,
                                                    true, "mine/song.mp3", "music"},
                                           FlowCase{"AddedElsewhere", "/get?name=clip.mp4", "",
                                                    false, false, "downloads/clip.mp4", "video"}),
                         [](const ::testing::TestParamInfo<FlowCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vexel
