#pragma once
// Runs work on several threads that start it at the same moment (each waits
// until all are ready), for the tests of what must hold under a burst:
//
//   support::ALaVez(10, [&](int i) { ... on connection i ... });
//
// An exception a thread's work raises is a test failure naming its message.
// Returns when every thread has ended. Holds nothing afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace support {

inline void ALaVez(int hilos, const std::function<void(int)>& trabajo) {
  std::atomic<int> listos{0};
  std::vector<std::thread> en;
  for (int i = 0; i < hilos; ++i)
    en.emplace_back([&, i] {
      ++listos;
      while (listos < hilos) std::this_thread::yield();
      try {
        trabajo(i);
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    });
  for (std::thread& h : en) h.join();
}

}  // namespace support
