#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>

#include "link/modbusrtu.h"
#include "tests/support/hex.h"
#include "tests/support/portmapdir.h"
#include "tests/support/ptypeer.h"

// A session whose COM1 is a pseudo-terminal with a scripted peer on the other end.
class LinkFixture : public ::testing::Test {
  protected:
    using Act = std::function<void(ztest::PtyPeer&)>;

    void SetUp() override {
        dir.map(1, peer.slavePath());
        s.MbAddr = 1;
        s.hComm = zlink::OpenCommPort(s, "COM1");
        ASSERT_NE(s.hComm, zlink::InvalidHandle) << s.LastError;
    }
    void TearDown() override {
        if (s.hComm != zlink::InvalidHandle)
            zlink::CloseCommPort(s);
    }

    // Runs `transaction` here while the peer waits for a request of `requestLength` bytes
    // (kept in `request`) and then does `act`.
    int run(std::size_t requestLength, const Act& act, const std::function<int()>& transaction) {
        auto peerSide = std::async(std::launch::async, [&] {
            request = peer.receive(requestLength, 2000);
            act(peer);
        });
        const auto t0 = std::chrono::steady_clock::now();
        const int r = transaction();
        elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        peerSide.get();
        return r;
    }

    static Act reply(const std::string& hex) {
        return [hex](ztest::PtyPeer& p) { p.send(ztest::FromHex(hex)); };
    }
    static Act silent() {
        return [](ztest::PtyPeer&) {};
    }

    ztest::PortMapDir dir;
    ztest::PtyPeer peer;
    zlink::ModbusSession s;
    ztest::Bytes request;
    double elapsedMs = 0;
};
