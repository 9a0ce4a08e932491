#pragma once
// Internal to the REST transport: the body of a request as Beast's parser
// reads it (connection.cpp), a string that grows as the body comes.
//
//   http::request_parser<RequestBody> parser;
//   ... parser.get().body() is a std::string once the request is read ...
//
// Beast's string_body reserves the whole Content-Length once the header is
// read, so a client that declares megabytes and sends them slowly would have
// the server map them ahead (and fault them in as they come) for each of its
// connections; this one holds what came (its capacity doubling as it must).
//
// Ownership and lifetime: as any Beast body, its value is the request's.
// Threads: the parser's.
#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional/optional.hpp>

namespace rest::detail {

namespace bhttp = boost::beast::http;

struct RequestBody {
  using value_type = std::string;
  static std::uint64_t size(const value_type& body) { return body.size(); }

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(bhttp::header<isRequest, Fields>&, value_type& body) : body_(body) {}
    void init(const boost::optional<std::uint64_t>& length, boost::beast::error_code& ec) {
      ec = length && *length > body_.max_size() ? boost::beast::error_code(bhttp::error::buffer_overflow)
                                                : boost::beast::error_code();
    }
    template <class ConstBuffers>
    std::size_t put(const ConstBuffers& buffers, boost::beast::error_code& ec) {
      const std::size_t n = boost::asio::buffer_size(buffers);
      if (n > body_.max_size() - body_.size()) {
        ec = bhttp::error::buffer_overflow;
        return 0;
      }
      ec = {};
      const std::size_t at = body_.size();
      body_.resize(at + n);
      return boost::asio::buffer_copy(boost::asio::buffer(body_.data() + at, n), buffers);
    }
    void finish(boost::beast::error_code& ec) { ec = {}; }

   private:
    value_type& body_;
  };
};

}  // namespace rest::detail
