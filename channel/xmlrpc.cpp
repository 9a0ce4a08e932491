/*
 * Builds XML-RPC request bodies by appending text to one string, and reads replies through a
 * pugixml tree. While writing, a stack of open tags rejects bad nesting and a finished flag ends
 * the writer's life once the body is handed out. While reading, a value keeps a shared pointer to
 * the tree beside its raw node pointer, because the node is valid only as long as the tree exists.
 * Value reads go through Typed or Step, which compare element names and raise EXmlRpcShape with
 * the path walked so far. Status and Fault are built on those same reads.
 */
#include "channel/xmlrpc.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <pugixml.hpp>

#include "platform/formats.h"

namespace xmlrpc_detail {
// Wraps the pugixml document so that the header needs only a forward declaration. An xml_document
// cannot be copied, so a reply and its values share one through a shared_ptr.
struct Documento {
  pugi::xml_document doc;
};
}  // namespace xmlrpc_detail

namespace {

using xmlrpc_detail::Documento;

// Turns the raw pointer kept by a value back into a handle. A null pointer gives an empty handle,
// which tests false and has no children, so it can be passed on unchecked.
pugi::xml_node Node(pugi::xml_node_struct* n) { return pugi::xml_node(n); }

// First child element (text, comments and processing instructions skipped).
pugi::xml_node FirstElement(pugi::xml_node n) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

pugi::xml_node NextElement(pugi::xml_node n) {
  for (pugi::xml_node c = n.next_sibling(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

// Text held directly by an element (its PCDATA and CDATA children joined).
std::string OwnText(pugi::xml_node n) {
  std::string out;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return out;
}

// Takes the first child element named `name` below `n`, failing with the path so far.
pugi::xml_node Step(pugi::xml_node n, const char* name, std::string& path) {
  // Only the first child element counts; a match further on is not searched for. The path grows
  // after the match, so an error names the parent and a success leaves the path ready for the next
  // step.
  pugi::xml_node c = FirstElement(n);
  if (!c || std::string_view(c.name()) != name)
    throw EXmlRpcShape("XML-RPC reply: expected <" + std::string(name) + "> as the first element below " + path +
                       (c ? ", found <" + std::string(c.name()) + ">" : ", found none"));
  path += "/";
  path += name;
  return c;
}

// from_chars accepts a minus but no plus, and stops without an error at the first character it
// cannot use. So the sign is split off, the rest must be digits only, and just a minus is put
// back: "+12" is parsed as "12", while "--5", " 7", "7.0" and an empty text fail.
template <class T>
T ParseInteger(const std::string& text, const std::string& path) {
  std::string_view s(text);
  std::string_view digits = s;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  bool ok = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  T v = 0;
  if (ok) {
    // Parse with the sign so that the most negative value fits.
    std::string signedDigits = negative ? "-" : "";
    signedDigits += digits;
    auto r = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), v);
    // Overflow shows up here: 2147483648 read as int consists of digits only, yet from_chars
    // reports it as out of range.
    ok = r.ec == std::errc() && r.ptr == signedDigits.data() + signedDigits.size();
  }
  // The text itself stays out of the message: it may be a card number or a token.
  if (!ok) throw EXmlRpcShape("XML-RPC reply: the value at " + path + " is not an integer in range");
  return v;
}

// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 text, pass; as signed chars
// they would be negative and fall below 0x20.
bool AllowedInXml(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Works byte by byte and does not check the encoding. Quotes are left alone, which suits element
// text but not an attribute value. When it throws, the part already appended stays in out.
void XmlRpcEscapeTo(std::string& out, std::string_view text) {
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        if (!AllowedInXml(static_cast<unsigned char>(ch)))
          throw EXmlRpcValue("XML-RPC request: a value holds a control character that XML cannot carry");
        out += ch;
    }
  }
}

// ---- writer ----

TXmlRpcWriter::TXmlRpcWriter(std::string_view method) {
  body_ = "<methodCall><methodName>";
  XmlRpcEscapeTo(body_, method);
  body_ += "</methodName><params>";
}

// Belongs directly under params. The writer checks the order of tags, not what XML-RPC permits, so
// a call made inside another open element would nest there without an error.
TXmlRpcWriter& TXmlRpcWriter::StringParam(std::string_view text) {
  return Open("param").Open("value").Element("string", text).Close("value").Close("param");
}

TXmlRpcWriter& TXmlRpcWriter::IntParam(int64_t n) {
  return Open("param").Open("value").Element("int", n).Close("value").Close("param");
}

// The tag is written unescaped, so it must already be a valid element name. The stack keeps its
// own copy for Close to compare.
TXmlRpcWriter& TXmlRpcWriter::Open(std::string_view tag) {
  if (finished_) throw std::logic_error("XML-RPC writer: element opened after Finish");
  body_ += '<';
  body_ += tag;
  body_ += '>';
  open_.emplace_back(tag);
  return *this;
}

// Needs no test of finished_: Finish insists on an empty stack and Open refuses afterwards, so a
// late Close finds nothing open and throws.
TXmlRpcWriter& TXmlRpcWriter::Close(std::string_view tag) {
  if (open_.empty() || open_.back() != tag)
    throw std::logic_error("XML-RPC writer: closing <" + std::string(tag) + "> while " +
                           (open_.empty() ? std::string("nothing") : "<" + open_.back() + ">") + " is open");
  body_ += "</";
  body_ += tag;
  body_ += '>';
  open_.pop_back();
  return *this;
}

TXmlRpcWriter& TXmlRpcWriter::Element(std::string_view tag, std::string_view text) {
  return Open(tag).Text(text).Close(tag);
}

TXmlRpcWriter& TXmlRpcWriter::Element(std::string_view tag, int64_t n) { return Open(tag).Number(n).Close(tag); }

TXmlRpcWriter& TXmlRpcWriter::Text(std::string_view text) {
  if (finished_) throw std::logic_error("XML-RPC writer: text written after Finish");
  XmlRpcEscapeTo(body_, text);
  return *this;
}

TXmlRpcWriter& TXmlRpcWriter::Number(int64_t n) {
  if (finished_) throw std::logic_error("XML-RPC writer: number written after Finish");
  body_ += std::to_string(n);
  return *this;
}

// Both checks come before any change, so after a failure the missing Close calls can still be
// made. Once the flag is set, no later call can append to the moved-from string.
std::string TXmlRpcWriter::Finish() {
  if (finished_) throw std::logic_error("XML-RPC writer: Finish called twice");
  if (!open_.empty()) throw std::logic_error("XML-RPC writer: <" + open_.back() + "> is still open");
  finished_ = true;
  body_ += "</params></methodCall>";
  return std::move(body_);
}

// ---- values ----

pugi::xml_node_struct* TXmlRpcValue::Typed(std::string_view expected) const {
  // An empty expected accepts any type, and the result may then be a null node, which stands for
  // bare text. The test for a missing node comes first because Member returns such a value for an
  // unknown name, and its path tells which one was wanted.
  if (!node_) throw EXmlRpcShape("XML-RPC reply: no value at " + path_);
  pugi::xml_node t = FirstElement(Node(node_));
  if (!expected.empty() && (!t || std::string_view(t.name()) != expected))
    throw EXmlRpcShape("XML-RPC reply: expected <" + std::string(expected) + "> at " + path_ +
                       (t ? ", found <" + std::string(t.name()) + ">" : ", found none"));
  return t.internal_object();
}

std::string TXmlRpcValue::TypedText() const {
  pugi::xml_node t = Node(Typed({}));
  if (!t) return OwnText(Node(node_));  // a bare value is a string
  // Without this test a struct would read as an empty string or as stray blanks, since OwnText
  // skips nested elements.
  if (FirstElement(t))
    throw EXmlRpcShape("XML-RPC reply: expected text in <" + std::string(t.name()) + "> at " + path_ +
                       ", found elements");
  return OwnText(t);
}

std::string TXmlRpcValue::Type() const {
  pugi::xml_node t = Node(Typed({}));
  return t ? t.name() : "";
}

std::string TXmlRpcValue::AsString() const { return TypedText(); }

int TXmlRpcValue::AsInt() const { return ParseInteger<int>(TypedText(), path_); }

int64_t TXmlRpcValue::AsInt64() const { return ParseInteger<int64_t>(TypedText(), path_); }

double TXmlRpcValue::AsDouble() const {
  std::string text = TypedText();
  double v = 0;
  if (!TryStrToFloat(text, v, InvariantFormat()))
    throw EXmlRpcShape("XML-RPC reply: the value at " + path_ + " is not a decimal number");
  return v;
}

// Each item gets a numbered path, ending in /array/data/value[0] for the first. A single child
// that is not a value fails the whole call, so no partial list is returned; an empty data element
// gives an empty vector.
std::vector<TXmlRpcValue> TXmlRpcValue::Items() const {
  pugi::xml_node array = Node(Typed("array"));
  std::string path = path_ + "/array";
  pugi::xml_node data = Step(array, "data", path);
  std::vector<TXmlRpcValue> items;
  for (pugi::xml_node v = FirstElement(data); v; v = NextElement(v)) {
    std::string itemPath = path + "/value[" + std::to_string(items.size()) + "]";
    if (std::string_view(v.name()) != "value")
      throw EXmlRpcShape("XML-RPC reply: expected <value> at " + itemPath + ", found <" + v.name() + ">");
    items.push_back(TXmlRpcValue(doc_, v.internal_object(), itemPath));
  }
  return items;
}

// The name must come first and the value right after it; further elements in the member are
// ignored. Duplicate names are all kept. The path of a third member called id ends in
// /struct/member[2](id).
std::vector<TXmlRpcMember> TXmlRpcValue::Members() const {
  pugi::xml_node st = Node(Typed("struct"));
  std::vector<TXmlRpcMember> members;
  for (pugi::xml_node m = FirstElement(st); m; m = NextElement(m)) {
    std::string where = path_ + "/struct/member[" + std::to_string(members.size()) + "]";
    if (std::string_view(m.name()) != "member")
      throw EXmlRpcShape("XML-RPC reply: expected <member> at " + where + ", found <" + m.name() + ">");
    pugi::xml_node name = FirstElement(m);
    pugi::xml_node value = name ? NextElement(name) : pugi::xml_node();
    if (!name || std::string_view(name.name()) != "name" || !value || std::string_view(value.name()) != "value")
      throw EXmlRpcShape("XML-RPC reply: expected <name> and <value> in " + where);
    std::string memberName = OwnText(name);
    members.push_back({memberName, TXmlRpcValue(doc_, value.internal_object(), where + "(" + memberName + ")")});
  }
  return members;
}

// Walks the whole struct on each call, so a malformed member throws even when the wanted one is
// well formed. A missing name is no error yet: the null value raises when it is read, unless the
// caller tests IsNull first.
TXmlRpcValue TXmlRpcValue::Member(std::string_view name) const {
  for (auto& m : Members())
    if (m.Name == name) return m.Value;
  return TXmlRpcValue(doc_, nullptr, path_ + "/struct(" + std::string(name) + ")");
}

// ---- reply ----

TXmlRpcReply TXmlRpcReply::Parse(std::string_view text) {
  // load_buffer parses a copy of the text, so the tree does not depend on the caller's buffer.
  auto doc = std::make_shared<Documento>();
  // Entities and character references are decoded; no document type is
  // read, so nothing outside the text is ever loaded. A text made of blanks
  // alone is kept when it is an element's only content (a string of spaces).
  pugi::xml_parse_result r = doc->doc.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
  if (!r)
    throw EXmlRpcShape(std::string("XML-RPC reply is not well-formed XML: ") + r.description() + " at offset " +
                       std::to_string(r.offset));
  if (!doc->doc.document_element()) throw EXmlRpcShape("XML-RPC reply has no root element");
  TXmlRpcReply reply;
  reply.doc_ = std::move(doc);
  return reply;
}

pugi::xml_node_struct* TXmlRpcReply::FirstChild() const {
  return FirstElement(doc_->doc.document_element()).internal_object();
}

bool TXmlRpcReply::Empty() const { return FirstChild() == nullptr; }

bool TXmlRpcReply::HasParams() const {
  pugi::xml_node c = Node(FirstChild());
  return c && std::string_view(c.name()) == "params";
}

TXmlRpcValue TXmlRpcReply::FirstParam() const {
  pugi::xml_node root = doc_->doc.document_element();
  std::string path = root.name();
  // The calls run from the inside out, each extending the same path; under a root named
  // methodResponse it ends as methodResponse/params/param/value.
  pugi::xml_node v = Step(Step(Step(root, "params", path), "param", path), "value", path);
  return TXmlRpcValue(doc_, v.internal_object(), path);
}

std::optional<TXmlRpcStatus> TXmlRpcReply::Status() const {
  TXmlRpcValue first = FirstParam();
  std::vector<TXmlRpcValue> items = first.Items();
  // An empty array is an answer without a status, not a shape error. With 0 and a struct in data,
  // Code is 0 and Result is the struct; items after the second are ignored.
  if (items.empty()) return std::nullopt;
  TXmlRpcStatus status;
  status.Code = items[0].AsInt();
  if (items.size() > 1) status.Result = items[1];
  return status;
}

std::optional<TXmlRpcFault> TXmlRpcReply::Fault() const {
  pugi::xml_node c = Node(FirstChild());
  if (!c || std::string_view(c.name()) != "fault") return std::nullopt;
  // A fault that is not a struct, lacks a member or has a non-numeric code raises EXmlRpcShape in
  // these reads. That becomes nullopt, so nullopt alone does not prove that the reply held no
  // fault element.
  try {
    std::string path = std::string(doc_->doc.document_element().name()) + "/fault";
    pugi::xml_node v = Step(c, "value", path);
    TXmlRpcValue fault(doc_, v.internal_object(), path);
    TXmlRpcFault out;
    out.Code = fault.Member("faultCode").AsInt();
    out.Text = fault.Member("faultString").AsString();
    return out;
  } catch (const EXmlRpcShape&) {
    return std::nullopt;
  }
}
