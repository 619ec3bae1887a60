// A group of short tasks, each on a thread of its own, that can all be awaited: the controller runs the tasks
// of its effects in one, and a program or test that must not leave its own tasks running when it ends can
// too (Options::spawn).
#pragma once

#include <algorithm>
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

    // Starts fn on a new thread; once the group is closed, does nothing.
    void Go(std::function<void()> fn) {
        std::lock_guard lock(mu_);
        if (closed_) return;
        threads_.emplace_back(std::move(fn));
        ids_.push_back(threads_.back().get_id());
    }

    // Waits for every task, including those started by tasks while waiting. A task that calls it is not
    // waited for: a thread cannot wait for itself.
    void JoinAll() {
        const auto me = std::this_thread::get_id();
        std::vector<std::thread> own;
        for (;;) {
            std::vector<std::thread> batch;
            {
                std::lock_guard lock(mu_);
                if (threads_.empty()) break;
                batch.swap(threads_);
            }
            for (auto& t : batch) {
                if (t.get_id() == me) {
                    own.push_back(std::move(t));
                    continue;
                }
                const auto id = t.get_id();
                t.join();
                std::lock_guard lock(mu_);
                std::erase(ids_, id);
            }
        }
        std::lock_guard lock(mu_);
        for (auto& t : own) threads_.push_back(std::move(t));
    }

    // Refuses new tasks from now on, then waits for the running ones.
    void Close() {
        {
            std::lock_guard lock(mu_);
            closed_ = true;
        }
        JoinAll();
    }

    // Whether the calling thread is one of the group's tasks that has not been waited for yet.
    bool Running() const {
        std::lock_guard lock(mu_);
        return std::ranges::find(ids_, std::this_thread::get_id()) != ids_.end();
    }

    // A spawn function for the controller's Options that starts tasks in this group.
    std::function<void(std::function<void()>)> Spawner() {
        return [this](std::function<void()> fn) { Go(std::move(fn)); };
    }

private:
    mutable std::mutex mu_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> ids_;  // of every task not yet joined, including those being joined
    bool closed_ = false;
};

}  // namespace korvane::gui::app
