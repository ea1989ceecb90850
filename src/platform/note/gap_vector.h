#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

// A gap buffer over a Qt or standard container of trivially copyable values: the values before
// the gap, unused room, the values after it. Edits move the gap to where they happen, so typing
// at one place costs nothing per key but the gap's move to that place. The container is the
// storage, so a text handed over is kept where it is, not copied. The gap grows by what an edit
// needs plus a share of the length, at most a fixed amount, so it never holds much memory and
// has room left after every growth.
//
// Every allocation happens in reserve(), before anything changes: when it throws
// std::bad_alloc, the values are as they were. Every change reaches the storage through
// reserve(), resize() or the non-const data(), each of which detaches a storage shared by
// shared().
template <typename Storage> class GapVector {
public:
    using Value = typename Storage::value_type;

    explicit GapVector(Storage values)
        : m_store(std::move(values))
        , m_before(length(m_store))
    {
    }

    qsizetype size() const { return m_before + after(); }

    Value at(qsizetype i) const { return m_store.data()[i < m_before ? i : i + m_gap]; }

    // Makes room for count more values.
    void reserve(qsizetype count)
    {
        if (count <= m_gap)
            return;
        const qsizetype length = size();
        if (count > maxLength - length)
            throw std::bad_alloc();
        const qsizetype growth =
            count - m_gap + std::max(std::min(length / 32, maxGrowth), minGrowth);
        const qsizetype tail = after();
        const qsizetype newCapacity = capacity() + growth;
        m_store.reserve(newCapacity);
        m_store.resize(newCapacity);
        Value *data = m_store.data();
        std::memmove(data + newCapacity - tail, data + newCapacity - growth - tail,
                     sizeof(Value) * tail);
        m_gap += growth;
    }

    void insert(qsizetype pos, const Value *values, qsizetype count)
    {
        reserve(count);
        moveGap(pos);
        std::memcpy(m_store.data() + m_before, values, sizeof(Value) * count);
        m_before += count;
        m_gap -= count;
    }

    void insert(qsizetype pos, Value value) { insert(pos, &value, 1); }

    void erase(qsizetype pos, qsizetype count)
    {
        moveGap(pos);
        m_gap += count;
    }

    // Copies count values from pos onwards to out.
    void copy(qsizetype pos, qsizetype count, Value *out) const
    {
        const Value *data = m_store.data();
        const qsizetype first = std::clamp<qsizetype>(m_before - pos, 0, count);
        std::memcpy(out, data + pos, sizeof(Value) * first);
        std::memcpy(out + first, data + pos + first + m_gap, sizeof(Value) * (count - first));
    }

    // The values as one container that shares this one's storage instead of copying it: the
    // gap moves to the end and leaves the container's size, which a container not shared just
    // takes in place. The next change detaches, and so copies, only while that container lives.
    Storage shared()
    {
        moveGap(size());
        if (m_gap > 0) {
            m_store.resize(m_before);
            m_gap = 0;
        }
        return m_store;
    }

    // Whether another container shares the storage, so that any change would copy it whole; only
    // for storage that can be shared. Static data (a literal) has no reader to wait for; the
    // first change copies it anyway.
    bool isShared() const { return !m_store.isDetached() && m_store.capacity() > 0; }

    // Whether an insert at pos finds the gap there with room.
    bool isReadyAt(qsizetype pos) const { return size() == 0 || (m_gap > 0 && m_before == pos); }

    // One slice of the gap's way to pos: moves at most count values and returns whether the gap
    // stands there. A gap with no room, as a text given or shared leaves it, first goes to the
    // end, which moves nothing, and grows there, which moves nothing either. The storage must
    // not be shared; throws std::bad_alloc when there is no memory to grow into.
    bool moveGapToward(qsizetype pos, qsizetype count)
    {
        if (size() == 0)
            return true;
        if (m_gap == 0) {
            m_before = size();
            reserve(1);
        }
        moveGap(m_before + std::clamp(pos - m_before, -count, count));
        return m_before == pos;
    }

    // Adds delta to the values in [from, to).
    template <typename Delta> void add(qsizetype from, qsizetype to, Delta delta)
    {
        Value *data = m_store.data();
        const qsizetype split = std::clamp(m_before, from, to);
        for (qsizetype i = from; i < split; ++i)
            data[i] += delta;
        for (qsizetype i = split + m_gap; i < to + m_gap; ++i)
            data[i] += delta;
    }

private:
    static constexpr qsizetype maxLength =
        std::numeric_limits<qsizetype>::max() / 4 / qsizetype(sizeof(Value));
    static constexpr qsizetype minGrowth = 64;
    static constexpr qsizetype maxGrowth = qsizetype(1) << 20;

    static qsizetype length(const Storage &store) { return qsizetype(store.size()); }
    qsizetype capacity() const { return length(m_store); }
    qsizetype after() const { return capacity() - m_before - m_gap; }

    void moveGap(qsizetype pos)
    {
        if (pos == m_before)
            return;
        Value *data = m_store.data();
        if (pos < m_before)
            std::memmove(data + pos + m_gap, data + pos, sizeof(Value) * (m_before - pos));
        else
            std::memmove(data + m_before, data + m_before + m_gap,
                         sizeof(Value) * (pos - m_before));
        m_before = pos;
    }

    Storage m_store;
    qsizetype m_before = 0;
    qsizetype m_gap = 0;
};
