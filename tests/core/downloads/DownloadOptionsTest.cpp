// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/downloads/DownloadOptions.h"

namespace vexel {
namespace {

// Each case changes at most one field of otherwise default options, so a wrong verdict points at
// the rule for that field.
TEST(DownloadOptions, CheckRefusesWhatWouldChangeAPathOrAHeader) {
    // Builds a fresh DownloadOptions per call and returns it by value, so no change leaks from one
    // case into the next.
    const auto with = [](auto change) {
        DownloadOptions options;
        change(options);
        return options;
    };
    // The flag is true when the options must be accepted. Cases sit on both sides of a limit: 16
    // connections pass and 17 do not, "..." is an ordinary name while "." and ".." are not. The
    // user agent gives its length of 3 explicitly, because a plain literal would end at the zero
    // byte and the case would test just "A".
    const std::vector<std::pair<DownloadOptions, bool>> cases = {
        {{}, true},
        {with([](auto& o) { o.folder = "/home/u/下载 folder"; }), true},
        {with([](auto& o) { o.folder = "relative/folder"; }), false},
        {with([](auto& o) { o.fileName = "a b.zip"; }), true},
        {with([](auto& o) { o.fileName = "..."; }), true},
        {with([](auto& o) { o.fileName = ".."; }), false},
        {with([](auto& o) { o.fileName = "."; }), false},
        {with([](auto& o) { o.fileName = "dir/a.zip"; }), false},
        {with([](auto& o) { o.fileName = std::string(256, 'n'); }), false},
        {with([](auto& o) { o.fileName = "tab\tname"; }), false},
        {with([](auto& o) { o.cookie = "a=b; c=d"; }), true},
        {with([](auto& o) { o.cookie = "a=b\r\nHost: evil"; }), false},
        {with([](auto& o) { o.referer = "http://x/\n"; }), false},
        {with([](auto& o) { o.userAgent = std::string("A\0B", 3); }), false},
        {with([](auto& o) { o.connectionsPerServer = 16; }), true},
        {with([](auto& o) { o.connectionsPerServer = 17; }), false},
        {with([](auto& o) { o.connectionsPerServer = -1; }), false},
    };
    for (const auto& [options, sound] : cases) {
        // A value returned by the check means refusal, hence the negation before comparing.
        EXPECT_EQ(!checkDownloadOptions(options).has_value(), sound)
            << options.folder << "|" << options.fileName << "|" << options.cookie << "|"
            << options.connectionsPerServer;
    }
}

TEST(DownloadOptions, EngineOptionsNameOnlyWhatWasChosen) {
    // An empty object is expected, not null; the two compare unequal in nlohmann::json.
    EXPECT_EQ(engineOptions({}), nlohmann::json::object());
    DownloadOptions options;
    options.folder = "/srv/in";
    options.cookie = "k=v";
    options.connectionsPerServer = 3;
    // The count 3 must come out as the string "3", and the cookie as a full header line inside an
    // array.
    EXPECT_EQ(engineOptions(options),
              (nlohmann::json{{"dir", "/srv/in"},
                              {"header", nlohmann::json::array({"Cookie: k=v"})},
                              {"max-connection-per-server", "3"}}));
}

}  // namespace
}  // namespace vexel
