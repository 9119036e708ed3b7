#pragma once
// A small first-in-first-out cache: a hit does not refresh a key, and after each store the
// oldest keys go while there are more than the limit.
#include <algorithm>
#include <deque>
#include <map>
#include <string>

namespace pelko::puzzle {

template <class V>
class FifoCache {
  public:
    explicit FifoCache(size_t limit) : limit_(limit) {}

    /// The stored value, or null.
    const V* find(const std::string& key) const {
        auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : &it->second;
    }
    /// Stores or replaces; a replaced key keeps its place in the order.
    void store(const std::string& key, V value) {
        auto [it, inserted] = entries_.insert_or_assign(key, std::move(value));
        if (inserted) order_.push_back(key);
        while (order_.size() > limit_) {
            entries_.erase(order_.front());
            order_.pop_front();
        }
    }
    size_t size() const { return entries_.size(); }
    /// Keys in storing order, oldest first.
    const std::deque<std::string>& keys() const { return order_; }

  private:
    size_t limit_;
    std::map<std::string, V> entries_;
    std::deque<std::string> order_;
};

}  // namespace pelko::puzzle
