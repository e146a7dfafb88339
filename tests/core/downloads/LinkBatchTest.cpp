// SPDX-License-Identifier: MIT
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Translator.h"
#include "core/downloads/LinkBatch.h"

namespace vexel {
namespace {

using V = LineVerdict;

struct Case {
    const char* name;
    std::string text;
    std::vector<LinkLine> lines;
};

TEST(LinkBatch, EachLineGetsItsVerdict) {
    const std::string tooLong = "http://example.org/" + std::string(20461, 'a');
    const std::vector<Case> cases = {
        {"empty text", "", {}},
        {"one link, no line end",
         "http://example.org/a.iso",
         {{"http://example.org/a.iso", V::Link}}},
        {"blank lines and white space around links",
         "\n  http://a/1 \t\n\t\n   \nftp://b/2\n",
         {{"", V::Blank},
          {"http://a/1", V::Link},
          {"", V::Blank},
          {"", V::Blank},
          {"ftp://b/2", V::Link}}},
        {"Windows line ends",
         "http://a/1\r\n\r\nmagnet:?xt=urn:btih:abc\r\n",
         {{"http://a/1", V::Link}, {"", V::Blank}, {"magnet:?xt=urn:btih:abc", V::Link}}},
        {"a repeat counts once, whatever the white space around it",
         "http://a/1\n  http://a/1\r\nhttp://a/2\nhttp://a/1",
         {{"http://a/1", V::Link},
          {"http://a/1", V::Repeated},
          {"http://a/2", V::Link},
          {"http://a/1", V::Repeated}}},
        {"a thunder link repeats the link it wraps",
         "http://example.org/a.iso\nthunder://QUFodHRwOi8vZXhhbXBsZS5vcmcvYS5pc29aWg==",
         {{"http://example.org/a.iso", V::Link},
          {"thunder://QUFodHRwOi8vZXhhbXBsZS5vcmcvYS5pc29aWg==", V::Repeated}}},
        {"words, a bare thunder scheme and a link too long for the engine",
         "just words\nthunder://\n" + tooLong + "\nsftp://host/f",
         {{"just words", V::Invalid},
          {"thunder://", V::Invalid},
          {tooLong, V::Invalid},
          {"sftp://host/f", V::Link}}},
        {"files, and a repeated invalid line stays invalid",
         "/tmp/下载/a.torrent\n/tmp/b.METALINK\n/tmp/a.txt\n/tmp/a.txt",
         {{"/tmp/下载/a.torrent", V::Link},
          {"/tmp/b.METALINK", V::Link},
          {"/tmp/a.txt", V::Invalid},
          {"/tmp/a.txt", V::Invalid}}},
    };
    for (const Case& c : cases) {
        const LinkBatch batch = LinkBatch::parse(c.text);
        ASSERT_EQ(batch.lines().size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(batch.lines()[i].text, c.lines[i].text) << c.name << ", line " << i + 1;
            EXPECT_EQ(batch.lines()[i].verdict, c.lines[i].verdict) << c.name << ", line " << i + 1;
        }
    }
}

TEST(LinkBatch, ThousandLinksWithRepeatsAreSortedAtOnce) {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += "https://example.org/file-" + std::to_string(i % 900) + ".bin\r\n";
        if (i % 100 == 0) {
            text += "not a link\r\n\r\n";
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const LinkBatch batch = LinkBatch::parse(text);
    const auto took = std::chrono::steady_clock::now() - start;

    const BatchCounts counts = batch.counts();
    EXPECT_EQ(counts.links, 900);
    EXPECT_EQ(counts.repeated, 100);
    EXPECT_EQ(counts.invalid, 10);
    const std::vector<DownloadLink>& links = batch.links();
    ASSERT_EQ(links.size(), 900u);
    EXPECT_EQ(links.front().text(), "https://example.org/file-0.bin");
    EXPECT_EQ(links.back().text(), "https://example.org/file-899.bin");
    // Typing into a box of this size re-sorts it at every key.
    EXPECT_LT(took, std::chrono::milliseconds(200));
}

TEST(LinkBatch, SummaryNamesTheCountsThatAreNotZeroInBothLanguages) {
    struct Row {
        const char* file;
        BatchCounts counts;
        std::string summary;
    };
    const std::vector<Row> rows = {
        {"en.dat",
         {.invalid = 1, .added = 3, .alreadyThere = 2},
         "3 added · 1 invalid line · 2 already there"},
        {"en.dat", {.links = 1, .repeated = 2}, "1 link to add · 2 repeated in the list"},
        {"en.dat", {.invalid = 2, .refused = 1}, "2 invalid lines · 1 refused by the engine"},
        {"en.dat", {}, "Nothing to add"},
        {"zh.dat",
         {.invalid = 1, .added = 3, .alreadyThere = 2},
         "已添加 3 个 · 1 行无效 · 2 个已存在"},
        {"zh.dat", {.links = 1}, "待添加 1 个链接"},
    };
    for (const Row& row : rows) {
        Translator::global() = Translator();
        ASSERT_TRUE(
            Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/" + row.file));
        EXPECT_EQ(batchSummary(row.counts), row.summary) << row.file;
    }
    Translator::global() = Translator();
}

}  // namespace
}  // namespace vexel
