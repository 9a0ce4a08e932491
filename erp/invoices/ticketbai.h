#pragma once
// The stored TicketBAI record of a document (documents only refer to it).
#include <cstdint>

class TTicketBai {
 public:
  int32_t GetId() const { return id_; }
  void SetId(int32_t v) { id_ = v; }

 private:
  int32_t id_ = 0;
};
