// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/rpc/JsonRpc.h"

namespace vexel {
namespace {

// Pins down the exact bytes that JsonRpc writes and how it sorts incoming messages into kinds. The
// writing tests go from single strings through nested values to whole request bodies and compare
// text, not parsed JSON, so a change in escaping, order or spacing fails. The parsing test covers
// the opposite direction, including input that is not JSON.
TEST(JsonRpcTest, StringsEscapeWhatJsonRequiresAndNothingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"http://a/b?c=d&e", R"("http://a/b?c=d&e")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {R"(C:\dir\file)", R"("C:\\dir\\file")"},
        {"a\tb\nc\rd\be\ff", R"("a\tb\nc\rd\be\ff")"},
        {std::string("\x01\x1f\0z", 4), R"("\u0001\u001f\u0000z")"},
        // UTF-8, "/", DEL and bytes that are no UTF-8 reach the engine as they are.
        {"下载/ü\x7f\xff", "\"下载/ü\x7f\xff\""},
    };
    for (const auto& [text, quoted] : cases) {
        EXPECT_EQ(JsonRpc::write(text), quoted);
    }
}

TEST(JsonRpcTest, NestedValuesAreCompactAndKeepTheirBytes) {
    // The object sorts its keys, so a" is written before b although it is listed second. The bytes
    // \xc4\xe3 are not valid UTF-8, on which the library's own dump() throws by default; write()
    // has to pass them through.
    const nlohmann::json value = {{"b", {1, 2.5, true, nullptr, "\xc4\xe3"}},
                                  {"a\"", nlohmann::json::object({{"k", "v"}})}};
    EXPECT_EQ(JsonRpc::write(value),
              "{\"a\\\"\":{\"k\":\"v\"},\"b\":[1,2.5,true,null,\"\xc4\xe3\"]}");
}

TEST(JsonRpcTest, RequestBodyHasTheFixedMemberOrderAndSpacing) {
    // The outer members have a space after colons and commas, while the parameters are written
    // compactly, as the nested array in the second request shows.
    EXPECT_EQ(JsonRpc::requestBody(JsonRpc::request("aria2.getGlobalStat", {"token:x"})),
              R"({"jsonrpc": "2.0", "method": "aria2.getGlobalStat", "params": ["token:x"], )"
              R"("id": "xtvng"})");
    EXPECT_EQ(JsonRpc::requestBody(JsonRpc::request(
                  "aria2.addUri", {"token:x", nlohmann::json::array({"http://a/\"b\""})})),
              R"({"jsonrpc": "2.0", "method": "aria2.addUri", "params": ["token:x",)"
              R"(["http://a/\"b\""]], "id": "xtvng"})");
}

TEST(JsonRpcTest, ParseTellsTheKindOfMessage) {
    using Kind = JsonRpc::Kind;
    // The members present decide the kind, not their values: a null result is still a Response,
    // and an error wins over a result beside it. A method is a Notification without an id and a
    // Request with one. A result without an id, or a version other than 2.0, is Invalid.
    const std::pair<const char*, Kind> cases[] = {
        {R"({"id":"xtvng","jsonrpc":"2.0","result":"2089b05ecca3d829"})", Kind::Response},
        {R"({"id":"xtvng","jsonrpc":"2.0","result":{"dir":"/tmp/error"}})", Kind::Response},
        {R"({"id":"xtvng","jsonrpc":"2.0","result":null})", Kind::Response},
        {R"({"id":"xtvng","jsonrpc":"2.0","error":{"code":1,"message":"Unauthorized"}})",
         Kind::Error},
        {R"({"id":"xtvng","jsonrpc":"2.0","result":"OK","error":{"code":1}})", Kind::Error},
        {R"({"jsonrpc":"2.0","method":"aria2.onDownloadStart","params":[{"gid":"1"}]})",
         Kind::Notification},
        {R"({"jsonrpc":"2.0","method":"aria2.tellStatus","params":[],"id":1})", Kind::Request},
        {R"({"id":"xtvng","result":"OK"})", Kind::Invalid},
        {R"({"id":"xtvng","jsonrpc":"1.0","result":"OK"})", Kind::Invalid},
        {R"({"jsonrpc":"2.0","result":"OK"})", Kind::Invalid},
        {R"({"jsonrpc":"2.0","method":5})", Kind::Invalid},
        {R"([{"id":"xtvng","jsonrpc":"2.0","result":"OK"}])", Kind::Invalid},
        {R"({"id":"xtvng","jsonrpc":"2.0","result":)", Kind::Invalid},
        {"result error", Kind::Invalid},
        {"", Kind::Invalid},
    };
    for (const auto& [text, kind] : cases) {
        // Broken or empty text has to come back as Invalid too; an exception from the JSON library
        // would fail the test here.
        EXPECT_EQ(JsonRpc::parse(text).kind, kind) << text;
    }
}

}  // namespace
}  // namespace vexel
