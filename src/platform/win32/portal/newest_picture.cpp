#include "platform/win32/portal/newest_picture.h"

namespace portal {

bool NewestPicture::came(const std::optional<Held>& picture) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_ended) return false;
        if (picture) m_held = picture;
        ++m_deliveries;
    }
    m_came.notify_all();
    return true;
}

void NewestPicture::removed(const pw_buffer* buffer) {
    const std::lock_guard lock(m_mutex);
    if (m_held && m_held->buffer == buffer) m_held.reset();
}

void NewestPicture::end() {
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_held.reset();
    }
    m_came.notify_all();
}

bool NewestPicture::ended() const {
    const std::lock_guard lock(m_mutex);
    return m_ended;
}

std::optional<Patch> NewestPicture::read(const Region& wanted, std::chrono::milliseconds patience) const {
    const auto given_up = std::chrono::steady_clock::now() + patience;
    std::unique_lock lock(m_mutex);
    while (m_held) {
        std::optional<Patch> patch;
        if (read_patch_counted(*m_held->busy, m_held->memory, m_held->frame, wanted, &patch)) return patch;
        // Being written: the compositor hands the buffer on when it is done,
        // and whatever comes, comes under this lock, so it cannot slip by
        // between the look and the wait.
        const uint64_t seen = m_deliveries;
        if (!m_came.wait_until(lock, given_up, [&] { return m_deliveries != seen || m_ended; })) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace portal
