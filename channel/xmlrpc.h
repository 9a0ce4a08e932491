#pragma once
// XML-RPC as the channel managers speak it, written and read by hand.
//
// TXmlRpcWriter builds one request body exactly as the peer expects it: no XML
// declaration, nothing between the elements, and pieces that a generic library
// would not produce (several structs inside one value, an array standing
// directly in a param, a value without a type element). Every text value goes
// through the writer's escaping, so a value holding "&" or "<" cannot break the
// body, while a value that needs no escaping is written byte for byte.
//
//   TXmlRpcWriter w("mark_bookings");
//   w.StringParam(token).StringParam("1234");
//   w.Open("param").Open("value").Open("array").Open("data").Open("value").Element("int", code)
//    .Close("value").Close("data").Close("array").Close("value").Close("param");
//   std::string body = w.Finish();   // a writer is finished once
//
//   TXmlRpcReply reply = TXmlRpcReply::Parse(text);  // EXmlRpcShape when not XML
//   if (reply.Empty()) ...;                           // the root holds nothing
//   else if (!reply.HasParams()) ...;                 // a fault lands here (Fault() reads it)
//   else if (auto st = reply.Status(); st && st->Code == 0)
//     for (const TXmlRpcValue& room : st->Result.Items()) room.Member("id").AsInt();
//
// TXmlRpcReply loads a method response and hands out checked views of it:
// every step that does not find the shape it expects throws EXmlRpcShape with
// the path it was walking, so a caller turns any odd reply into one log line
// and a failed call. Values (TXmlRpcValue) share the reply's document and stay
// valid after the reply object is gone.
//
// Both are plain values used by one thread at a time; nothing is shared.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

namespace pugi {
struct xml_node_struct;
}
namespace xmlrpc_detail {
struct Documento;
}

// A reply that is not XML, or whose elements do not have the shape a walk expects.
class EXmlRpcShape : public Exception {
 public:
  using Exception::Exception;
};
// A request value that XML cannot carry (a control character).
class EXmlRpcValue : public Exception {
 public:
  using Exception::Exception;
};

// Appends `text` to `out` with "&", "<" and ">" written as entities; throws
// EXmlRpcValue for a control character other than tab, line feed and carriage
// return (the message names neither the value nor any part of it).
void XmlRpcEscapeTo(std::string& out, std::string_view text);

class TXmlRpcWriter {
 public:
  // Writes "<methodCall><methodName>" method "</methodName><params>".
  explicit TXmlRpcWriter(std::string_view method);

  // "<param><value><string>" escaped text "</string></value></param>"
  TXmlRpcWriter& StringParam(std::string_view text);
  // "<param><value><int>" n "</int></value></param>"
  TXmlRpcWriter& IntParam(int64_t n);

  // "<tag>"; tags nest and must be closed in order.
  TXmlRpcWriter& Open(std::string_view tag);
  // "</tag>"; throws std::logic_error when tag is not the innermost open one.
  TXmlRpcWriter& Close(std::string_view tag);
  // "<tag>" escaped text "</tag>"
  TXmlRpcWriter& Element(std::string_view tag, std::string_view text);
  // "<tag>" n "</tag>"
  TXmlRpcWriter& Element(std::string_view tag, int64_t n);
  // Escaped text at the current place (a member name, an untyped value).
  TXmlRpcWriter& Text(std::string_view text);
  // A number in decimal at the current place.
  TXmlRpcWriter& Number(int64_t n);

  // Writes "</params></methodCall>" and returns the body; throws
  // std::logic_error when an element opened with Open is still open.
  std::string Finish();

 private:
  std::string body_;
  std::vector<std::string> open_;
  bool finished_ = false;
};

// One <value> element of a reply (or the absence of one: see IsNull).
struct TXmlRpcMember;

class TXmlRpcValue {
 public:
  TXmlRpcValue() = default;

  bool IsNull() const { return node_ == nullptr; }
  // Where the value was found, for error texts ("params/param/value/...").
  const std::string& Path() const { return path_; }

  // Name of the type element (the value's first child element): "int",
  // "string", "struct", "array", ...; "" for a value holding bare text.
  std::string Type() const;

  // Text of the type element; a value holding bare text gives that text.
  std::string AsString() const;
  // The text read as an integer: optional sign and decimal digits, nothing
  // else, within range; EXmlRpcShape otherwise.
  int AsInt() const;
  int64_t AsInt64() const;
  // The text read as a decimal number with "." as separator, whatever the
  // process locale; EXmlRpcShape when it is not one.
  double AsDouble() const;

  // Items of an array (type element "array", child "data"), in order.
  std::vector<TXmlRpcValue> Items() const;

  // Members of a struct, in order; each member must hold a name and a value.
  std::vector<TXmlRpcMember> Members() const;
  // The first member of that name; a null value when there is none.
  TXmlRpcValue Member(std::string_view name) const;

 private:
  friend class TXmlRpcReply;
  TXmlRpcValue(std::shared_ptr<const xmlrpc_detail::Documento> doc, pugi::xml_node_struct* node, std::string path)
      : doc_(std::move(doc)), node_(node), path_(std::move(path)) {}
  pugi::xml_node_struct* Typed(std::string_view expected) const;  // the type element, checked
  std::string TypedText() const;

  std::shared_ptr<const xmlrpc_detail::Documento> doc_;
  pugi::xml_node_struct* node_ = nullptr;
  std::string path_;
};

struct TXmlRpcMember {
  std::string Name;
  TXmlRpcValue Value;
};

// The status array that the peer answers every call with:
// params/param/value/array/data holding a return code and a result.
struct TXmlRpcStatus {
  int Code = 0;         // 0 = success
  TXmlRpcValue Result;  // null when data held the code only
};

// A standard XML-RPC fault (<fault> in place of <params>).
struct TXmlRpcFault {
  int Code = 0;
  std::string Text;
};

class TXmlRpcReply {
 public:
  // Loads the reply text; EXmlRpcShape when it is not well-formed XML or has
  // no root element.
  static TXmlRpcReply Parse(std::string_view text);

  // The root element has no child element.
  bool Empty() const;
  // The root's first child element is named "params".
  bool HasParams() const;
  // The value of the first param (params/param/value); EXmlRpcShape when
  // there are no params or the path is missing.
  TXmlRpcValue FirstParam() const;
  // The status array of the first param; nullopt when its data holds no
  // value at all; EXmlRpcShape when the path is missing or the code is not
  // an integer.
  std::optional<TXmlRpcStatus> Status() const;
  // The fault when the reply is a well-shaped standard fault; nullopt otherwise.
  std::optional<TXmlRpcFault> Fault() const;

 private:
  TXmlRpcReply() = default;
  pugi::xml_node_struct* FirstChild() const;
  std::shared_ptr<const xmlrpc_detail::Documento> doc_;
};
