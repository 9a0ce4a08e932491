/*
 * Loads the category document into plain text fields with pugixml and answers lookups on them.
 * Load copies the strings out, so the parsed XML is dropped when it returns. The order text is
 * converted on request by GetOrder, so a bad number does not stop the document from loading.
 */
#include "components/rptcategories.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/formats.h"

int TXMLCategoryType::GetOrder() const {
  if (order_.empty()) return 0;
  const std::string text = Trim(order_);
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Refuses trailing characters such as "12a", a text left empty by Trim, and values outside 32
  // bits, which a 64-bit long would accept.
  if (text.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    throw EConvertError("Order de la categoría '" + id_ + "': '" + order_ + "' no es un número entero");
  return int(v);
}

std::shared_ptr<const TXMLRptCategoriesType> TXMLRptCategoriesType::Load(const std::string& path) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
  if (!parsed)
    throw Exception("Error leyendo " + path + ": " + parsed.description() + " (posición " +
                    std::to_string(parsed.offset) + ")");
  auto doc_view = std::make_shared<TXMLRptCategoriesType>();
  // The root element may have any name; its direct Category children are read.
  for (pugi::xml_node node : doc.document_element().children("Category")) {
    TXMLCategoryType c;
    c.id_ = node.child("ID").text().get();
    c.description_ = node.child("Description").text().get();
    c.order_ = node.child("Order").text().get();
    c.icon_ = node.child("Icon").text().get();
    c.color_ = node.child("Color").text().get();
    doc_view->categories_.push_back(std::move(c));
  }
  return doc_view;
}

// The pointer refers into this document, so the caller keeps the document alive while using it.
const TXMLCategoryType* TXMLRptCategoriesType::FindCategory(const std::string& key) const {
  for (const auto& c : categories_)
    if (c.GetID() == key) return &c;
  return nullptr;
}
