#pragma once
// Work on many items over a pool of threads, its results taken in the
// order of the items, as a run on one thread would take them.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace strata {

/// The threads worth starting for work that keeps a processor busy: the
/// processors this process may run on.
unsigned ProcessorsToUse();

/// Runs work(worker, item) for every item from 0 to count - 1 on `workers`
/// threads (worker is the thread's number, 0 to workers - 1, so each can
/// keep devices of its own) and hands each result to take(item, result) on
/// the calling thread, in the order of the items. At most twice as many results as
/// there are workers are made ahead of the one being waited for, so the
/// room they take stays bounded. work must not raise; when take raises, no
/// further item is begun and the failure goes on once the threads are
/// done.
template <class Result>
void RunInOrder(std::size_t count, unsigned workers,
                const std::function<Result(unsigned worker, std::size_t item)>& work,
                const std::function<void(std::size_t item, Result& result)>& take) {
  if (workers <= 1 || count <= 1) {
    for (std::size_t item = 0; item < count; ++item) {
      Result result = work(0, item);
      take(item, result);
    }
    return;
  }
  const std::size_t ahead = std::size_t{2} * workers;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<Result>> done(count);
  std::size_t next = 0;   // the next item to begin
  std::size_t taken = 0;  // the items taken so far
  bool stop = false;

  auto run = [&](unsigned worker) {
    for (;;) {
      std::size_t item = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= count || next < taken + ahead; });
        if (stop || next >= count) return;
        item = next++;
      }
      Result result = work(worker, item);
      std::lock_guard lock(mutex);
      done[item] = std::move(result);
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (unsigned worker = 0; worker < workers; ++worker) threads.emplace_back(run, worker);

  std::exception_ptr failure;
  try {
    for (std::size_t item = 0; item < count; ++item) {
      std::optional<Result> result;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done[item].has_value(); });
        result = std::move(done[item]);
        done[item].reset();
        taken = item + 1;
        changed.notify_all();
      }
      take(item, *result);
    }
  } catch (...) {
    failure = std::current_exception();
    std::lock_guard lock(mutex);
    stop = true;
    changed.notify_all();
  }
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace strata
