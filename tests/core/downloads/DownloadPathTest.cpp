// SPDX-License-Identifier: MIT
#include <array>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "core/downloads/DownloadPath.h"

namespace vexel {
namespace {

TEST(DownloadPath, PicksTheFileOrTheTorrentsFolder) {
    // tellStatus answers as the engine gives them, and hostile or broken ones.
    constexpr std::array<std::pair<std::string_view, std::string_view>, 11> cases{{
        {R"({"dir":"/d","files":[{"path":"/d/f.bin"}]})", "/d/f.bin"},
        {R"({"dir":"/d/","files":[{"path":"/d/a"},{"path":"/d/b"}],
             "bittorrent":{"info":{"name":"album"}}})",
         "/d/album"},
        // One file in a torrent: the file, whatever the torrent is called.
        {R"({"dir":"/d","files":[{"path":"/d/one.iso"}],"bittorrent":{"info":{"name":"x"}}})",
         "/d/one.iso"},
        // A magnet's metadata is never written: its folder.
        {R"({"dir":"/d","files":[{"path":"[METADATA]0123abcd"}],"bittorrent":{}})", "/d"},
        // A name that would leave the download folder is not followed.
        {R"({"dir":"/d","files":[{"path":"/d/x/a"},{"path":"/d/x/b"}],
             "bittorrent":{"info":{"name":"../../etc"}}})",
         "/d/x/a"},
        {R"({"dir":"/d","files":[{"path":"/d/a"},{"path":"/d/b"}],"bittorrent":{"info":{}}})",
         "/d/a"},
        {R"({"dir":"/d","files":[{"path":"/d/a"},{"path":"/d/b"}],"bittorrent":"wrong"})", "/d/a"},
        {R"({"dir":"/d","files":[{"path":""}]})", "/d"},
        {R"({"dir":"/d","files":"wrong"})", "/d"},
        {R"({"files":[{"path":42}]})", ""},
        {"null", ""},
    }};
    for (const auto& [status, expected] : cases) {
        EXPECT_EQ(downloadPath(nlohmann::json::parse(status)), expected) << status;
    }
}

}  // namespace
}  // namespace vexel
