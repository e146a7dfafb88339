// SPDX-License-Identifier: MIT
#include "platform/linux/SecretServiceStore.h"
#include <condition_variable>
#include <mutex>
#include <thread>

#include <libsecret/secret.h>

namespace vexel {

namespace {

const SecretSchema* engineSchema() {
    static const SecretSchema schema = {
        "org.vexel.Engine",
        SECRET_SCHEMA_NONE,
        {{"engine", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// Cancels the calls made while it lives once the limit has passed. libsecret's
// synchronous calls run a main loop of their own and end on cancellation; the
// D-Bus default of 25 seconds would be far too long for a window that waits.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds limit)
        : m_cancellable(g_cancellable_new()), m_watch([this, limit] {
              std::unique_lock lock(m_mutex);
              // Runs on its own thread; cancelling a GCancellable is thread-safe.
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                  g_cancellable_cancel(m_cancellable);
              }
          }) {}
    ~Deadline() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_watch.join();
        g_object_unref(m_cancellable);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return m_cancellable; }

private:
    GCancellable* m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watch;
};

// Keeps the error's text only: it never carries the secret.
bool failed(GError* error) {
    if (error == nullptr) {
        return false;
    }
    g_error_free(error);
    return true;
}

}  // namespace

SecretServiceStore::SecretServiceStore(std::chrono::milliseconds limit) : m_limit(limit) {}

bool SecretServiceStore::answers() {
    // A lookup that finds nothing still needs the service to answer.
    lookup({});
    return !m_lastFailed;
}

bool SecretServiceStore::store(const std::string& account, const std::string& name,
                               const std::string& secret) {
    const Deadline deadline(m_limit);
    const std::string label = "Vexel engine " + name;
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        engineSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
        deadline.cancellable(), &error, "engine", account.c_str(), nullptr);
    m_lastFailed = failed(error) || stored == FALSE;
    return !m_lastFailed;
}

std::optional<std::string> SecretServiceStore::lookup(const std::string& account) {
    const Deadline deadline(m_limit);
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(engineSchema(), deadline.cancellable(), &error,
                                               "engine", account.c_str(), nullptr);
    m_lastFailed = failed(error);
    if (found == nullptr) {
        return std::nullopt;
    }
    std::string secret(found);
    // Wiped before it is freed, so the secret does not linger in freed memory.
    secret_password_free(found);
    return secret;
}

bool SecretServiceStore::remove(const std::string& account) {
    const Deadline deadline(m_limit);
    GError* error = nullptr;
    // False with no error only means there was no such entry.
    secret_password_clear_sync(engineSchema(), deadline.cancellable(), &error, "engine",
                               account.c_str(), nullptr);
    m_lastFailed = failed(error);
    return !m_lastFailed;
}

}  // namespace vexel
