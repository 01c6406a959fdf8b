#pragma once
// A TCP relay on the loopback that holds every chunk for a fixed time in each
// direction before passing it on, so that a client talks to a server as over a link
// with that much added round trip (twice the one-way delay). It counts the client's
// round trips: a chunk from the client after the server has answered starts a new one.
// (A network namespace with tc netem would do the same in the kernel; where the kernel
// has no netem, as in some containers, this relay stands in for it.)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class DelayRelay {
public:
    DelayRelay(int targetPort, std::chrono::microseconds oneWay) : m_target(targetPort), m_delay(oneWay)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 64);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_accept = std::thread([this] { acceptLoop(); });
    }
    ~DelayRelay()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_accept.join();
        for (int fd : m_fds)
            ::shutdown(fd, SHUT_RDWR);
        for (std::thread &t : m_pumps)
            t.join();
        for (int fd : m_fds)
            ::close(fd);
    }
    int port() const { return m_port; }
    long roundTrips() const { return m_roundTrips; }

private:
    struct Chunk {
        std::chrono::steady_clock::time_point due;
        std::vector<char> bytes;
    };
    struct Queue {
        std::mutex lock;
        std::condition_variable ready;
        std::deque<Chunk> chunks;
        bool closed = false;
    };

    static int connectTo(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    static void noDelay(int fd)
    {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }

    void acceptLoop()
    {
        while (!m_stop) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = connectTo(m_target);
            if (server < 0) {
                ::close(client);
                continue;
            }
            noDelay(client);
            noDelay(server);
            std::lock_guard<std::mutex> g(m_lock);
            m_fds.push_back(client);
            m_fds.push_back(server);
            auto clientSpoke = std::make_shared<std::atomic<bool>>(false);
            pump(client, server, true, clientSpoke);
            pump(server, client, false, clientSpoke);
        }
    }

    // One direction: a reader that stamps each chunk with its due time and a writer
    // that passes it on then, so chunks in flight overlap as on a real link.
    void pump(int from, int to, bool fromClient, std::shared_ptr<std::atomic<bool>> clientSpoke)
    {
        auto q = std::make_shared<Queue>();
        m_pumps.emplace_back([this, from, q, fromClient, clientSpoke] {
            std::vector<char> buf(65536);
            for (;;) {
                const ssize_t n = ::read(from, buf.data(), buf.size());
                if (n <= 0)
                    break;
                if (fromClient)
                    *clientSpoke = true;
                else if (clientSpoke->exchange(false))
                    ++m_roundTrips;
                std::lock_guard<std::mutex> g(q->lock);
                q->chunks.push_back({std::chrono::steady_clock::now() + m_delay, {buf.begin(), buf.begin() + n}});
                q->ready.notify_one();
            }
            std::lock_guard<std::mutex> g(q->lock);
            q->closed = true;
            q->ready.notify_one();
        });
        m_pumps.emplace_back([to, q] {
            for (;;) {
                Chunk c;
                {
                    std::unique_lock<std::mutex> g(q->lock);
                    q->ready.wait(g, [&] { return q->closed || !q->chunks.empty(); });
                    if (q->chunks.empty())
                        break;
                    c = std::move(q->chunks.front());
                    q->chunks.pop_front();
                }
                std::this_thread::sleep_until(c.due);
                for (size_t done = 0; done < c.bytes.size();) {
                    // a peer that has gone must not end the program with SIGPIPE
                    const ssize_t n = ::send(to, c.bytes.data() + done, c.bytes.size() - done, MSG_NOSIGNAL);
                    if (n <= 0)
                        return;
                    done += size_t(n);
                }
            }
            ::shutdown(to, SHUT_WR);
        });
    }

    int m_target;
    std::chrono::microseconds m_delay;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_roundTrips{0};
    std::thread m_accept;
    std::mutex m_lock;
    std::vector<int> m_fds;
    std::vector<std::thread> m_pumps;
};
