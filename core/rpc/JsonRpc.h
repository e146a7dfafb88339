// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vexel {

// The small JSON-RPC 2.0 message layer between the program and the engine:
// request bodies in the exact form the engine has always received, and the
// kind of each message that comes back.
class JsonRpc {
public:
    enum class Kind { Invalid, Request, Notification, Response, Error };

    struct Message {
        Kind kind = Kind::Invalid;
        nlohmann::json body;
    };

    // The request id the program always sends.
    static constexpr std::string_view kRequestId = "xtvng";

    // {"jsonrpc": "2.0", "method": <method>, "params": [<params>], "id": "xtvng"}
    // `params` is the inner text of the array, already in JSON form.
    static std::string requestBody(std::string_view method, std::string_view params);
    // `text` as a JSON string: quotation mark, reverse solidus and control
    // characters escaped, every other byte passed through unchanged.
    static std::string quote(std::string_view text);
    // Reads one message; anything that is not JSON or not JSON-RPC 2.0 is Invalid.
    static Message parse(std::string_view text);
};

}  // namespace vexel
