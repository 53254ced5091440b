#pragma once

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

namespace kestrowan {

// Query parameters in insertion order. Setting a key that is already present
// overwrites its value in place, so the key keeps its first position.
class QueryMap {
public:
    using Entry = std::pair<QString, QString>;

    QueryMap() = default;
    QueryMap(std::initializer_list<Entry> entries)
    {
        for (const auto &[key, value] : entries)
            set(key, value);
    }

    void set(const QString &key, const QString &value)
    {
        for (auto &entry : m_entries) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        m_entries.emplace_back(key, value);
    }

    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<Entry> &entries() const { return m_entries; }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    bool operator==(const QueryMap &) const = default;

private:
    std::vector<Entry> m_entries;
};

} // namespace kestrowan
