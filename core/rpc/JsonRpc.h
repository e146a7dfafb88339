// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vexel {

// The small JSON-RPC 2.0 message layer between the program and the engine:
// requests built as JSON values and written in one fixed form (member order
// and spacing), and the kind of each message that comes back.
class JsonRpc {
public:
    enum class Kind { Invalid, Request, Notification, Response, Error };

    struct Message {
        Kind kind = Kind::Invalid;
        nlohmann::json body;
    };

    // The request id the program always sends.
    static constexpr std::string_view kRequestId = "xtvng";

    // {"jsonrpc": "2.0", "method": <method>, "params": <params>, "id": "xtvng"}
    static nlohmann::json request(std::string_view method, nlohmann::json params);
    // A request's text: its members in the order above with a space after each
    // colon and comma, the values inside compact, as write() gives them.
    static std::string requestBody(const nlohmann::json& request);
    // A value as compact JSON text. Strings keep every byte: quotation mark,
    // reverse solidus and control characters are escaped, all else is passed
    // through, so text that is not UTF-8 (a thunder link's GBK bytes) reaches
    // the engine unchanged instead of being replaced or dropped.
    static std::string write(const nlohmann::json& value);
    // Reads one message; anything that is not JSON or not JSON-RPC 2.0 is Invalid.
    static Message parse(std::string_view text);
    // The value of entry `index` of a system.multicall result: the engine
    // wraps a value in a one-element array and gives an error as an object.
    // nullptr for an error or a missing entry.
    static const nlohmann::json* multicallValue(const nlohmann::json& result, std::size_t index);
    // A multicall entry: {"methodName": method, "params": params}.
    static nlohmann::json call(std::string_view method, nlohmann::json params);
};

}  // namespace vexel
