#pragma once
// libmodbus's RTU server, an independent implementation of the slave side, serving unit 1 on the
// master end of a pseudo-terminal from a thread of its own.
#include <atomic>
#include <cstdint>
#include <modbus/modbus.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/hex.h"

namespace ztest {

class LibmodbusRtuServer {
  public:
    LibmodbusRtuServer() = default;
    ~LibmodbusRtuServer() { stop(); }
    LibmodbusRtuServer(const LibmodbusRtuServer&) = delete;
    LibmodbusRtuServer& operator=(const LibmodbusRtuServer&) = delete;

    // Sets up a server of `count` holding registers, all 0, on `fd`, which stays its owner's;
    // false when libmodbus cannot.
    bool open(int fd, int count) {
        m_ctx = modbus_new_rtu("/dev/null", 19200, 'N', 8, 1);
        if (!m_ctx)
            return false;
        modbus_set_slave(m_ctx, 1);
        modbus_set_socket(m_ctx, fd);
        modbus_set_indication_timeout(m_ctx, 0, 50000);
        m_map = modbus_mapping_new(0, 0, count, 0);
        return m_map != nullptr;
    }
    // Answers every request from now until stop().
    void serve() {
        m_thread = std::thread([this] {
            std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
            while (!m_stop) {
                const int rc = modbus_receive(m_ctx, query);
                if (rc <= 0)
                    continue;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_requests.push_back(ToHex(Bytes(query, query + rc)));
                }
                modbus_reply(m_ctx, query, rc, m_map);
            }
        });
    }
    void stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_map)
            modbus_mapping_free(m_map);
        m_map = nullptr;
        if (m_ctx)
            modbus_free(m_ctx); // closes nothing: the descriptor was set, not opened
        m_ctx = nullptr;
    }

    // The server's registers as it answers from them.
    std::uint16_t* registers() { return m_map->tab_registers; }
    // Every request the server took, as hex.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

  private:
    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_map = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

} // namespace ztest
