// A group of short tasks, each on a thread of its own, that can all be awaited: for a program or test that
// must not leave the controller's effect tasks running when it ends (Options::spawn).
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane::gui::app {

class TaskGroup {
public:
    TaskGroup() = default;
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;
    ~TaskGroup() { JoinAll(); }

    // Starts fn on a new thread.
    void Go(std::function<void()> fn) {
        std::lock_guard lock(mu_);
        threads_.emplace_back(std::move(fn));
    }

    // Waits for every task, including those started by tasks while waiting.
    void JoinAll() {
        for (;;) {
            std::vector<std::thread> batch;
            {
                std::lock_guard lock(mu_);
                if (threads_.empty()) return;
                batch.swap(threads_);
            }
            for (auto& t : batch) t.join();
        }
    }

    // A spawn function for the controller's Options that starts tasks in this group.
    std::function<void(std::function<void()>)> Spawner() {
        return [this](std::function<void()> fn) { Go(std::move(fn)); };
    }

private:
    std::mutex mu_;
    std::vector<std::thread> threads_;
};

}  // namespace korvane::gui::app
