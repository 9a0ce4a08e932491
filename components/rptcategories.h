#pragma once
// The report categories document ("categorias.xml" in a report folder): for
// each Category its key (ID, compared exactly with a report's Subject), the
// text of its button, its order, its picture file and its colour text. A
// read-only typed view; nothing here writes the file.
//
// Ownership: LoadRptCategories returns a shared document; categories handed
// out live as long as a reference to it. Read-only after loading: any thread.
#include <memory>
#include <string>
#include <vector>

class TXMLCategoryType {
 public:
  // The text of the child element of that name; "" when it is missing or empty.
  const std::string& GetID() const { return id_; }
  const std::string& GetDescription() const { return description_; }
  const std::string& GetIcon() const { return icon_; }
  const std::string& GetColor() const { return color_; }
  // 0 when missing or empty; EConvertError naming the text when it is no number.
  int GetOrder() const;

 private:
  friend class TXMLRptCategoriesType;
  std::string id_, description_, order_, icon_, color_;
};

class TXMLRptCategoriesType {
 public:
  // Exception naming the file and pugixml's description when it is not well-formed.
  static std::shared_ptr<const TXMLRptCategoriesType> Load(const std::string& path);

  int GetCount() const { return int(categories_.size()); }
  const TXMLCategoryType& GetCategory(int index) const { return categories_.at(size_t(index)); }
  // The first Category, in document order, whose ID equals the key exactly; null when none.
  const TXMLCategoryType* FindCategory(const std::string& key) const;

 private:
  std::vector<TXMLCategoryType> categories_;
};
