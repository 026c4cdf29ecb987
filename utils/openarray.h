#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

// A read-only view of a caller's array with its number of entries, so that the helpers take
// a C array, a std::vector or a braced list alike. The view does not own the entries; it is
// meant to be passed as an argument and not kept.
template <typename T> class TOpenArray {
  public:
    constexpr TOpenArray() = default;
    constexpr TOpenArray(const T* data, std::size_t count) : m_data(data), m_count(count) {}
    template <std::size_t N>
    constexpr TOpenArray(const T (&array)[N]) : m_data(array), m_count(N) {}
    TOpenArray(const std::vector<T>& vector) : m_data(vector.data()), m_count(vector.size()) {}
    // A braced list lives until the end of the call it is written in, which is all the view
    // needs as an argument.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
#endif
    constexpr TOpenArray(std::initializer_list<T> list)
        : m_data(list.begin()), m_count(list.size()) {}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    constexpr const T* begin() const {
        return m_data;
    }
    constexpr const T* end() const {
        return m_data + m_count;
    }
    constexpr std::size_t size() const {
        return m_count;
    }
    constexpr bool empty() const {
        return m_count == 0;
    }
    constexpr const T& operator[](std::size_t index) const {
        return m_data[index];
    }

  private:
    const T* m_data = nullptr;
    std::size_t m_count = 0;
};
