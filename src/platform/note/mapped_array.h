#pragma once

#include <QtGlobal>

#include <sys/mman.h>
#include <unistd.h>

#include <new>
#include <type_traits>
#include <utility>

// An array of trivially copyable values in memory mapped for it alone. It grows and shrinks
// with mremap, which moves pages instead of copying them and hands freed pages back at once,
// so a growing array never holds its old and its new copy together, and only the pages that
// values were written to are resident. The heap gives none of that: a heap block that cannot
// grow where it is is copied, and freed heap memory stays with the process. Fresh values are
// zero.
template <typename T> class MappedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    using value_type = T;

    MappedArray() = default;
    MappedArray(MappedArray &&other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_bytes(std::exchange(other.m_bytes, 0))
    {
    }
    MappedArray &operator=(MappedArray &&other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_bytes, other.m_bytes);
        return *this;
    }
    ~MappedArray()
    {
        if (m_data)
            munmap(m_data, m_bytes);
    }

    qsizetype size() const { return m_size; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }

    // Room for count values; throws std::bad_alloc and keeps the values when there is none.
    void reserve(qsizetype count)
    {
        if (count * qsizetype(sizeof(T)) > m_bytes)
            remap(count);
    }
    void resize(qsizetype count)
    {
        reserve(count);
        m_size = count;
    }
    void push_back(T value)
    {
        if ((m_size + 1) * qsizetype(sizeof(T)) > m_bytes)
            remap(2 * m_size + 1);
        m_data[m_size++] = value;
    }
    // Hands back the pages past the last value.
    void shrink_to_fit()
    {
        if (m_size > 0 && pageBytes(m_size) < m_bytes)
            remap(m_size);
    }

private:
    static qsizetype pageBytes(qsizetype count)
    {
        const qsizetype page = sysconf(_SC_PAGESIZE);
        return (count * qsizetype(sizeof(T)) + page - 1) / page * page;
    }

    void remap(qsizetype count)
    {
        const qsizetype bytes = pageBytes(count);
        void *data = m_data ? mremap(m_data, m_bytes, bytes, MREMAP_MAYMOVE)
                            : mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            throw std::bad_alloc();
        m_data = static_cast<T *>(data);
        m_bytes = bytes;
    }

    T *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_bytes = 0;
};
