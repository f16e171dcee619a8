// A tiny HTTP server on 127.0.0.1 for the transfer tests. It runs on its own thread, answers at
// most a fixed number of requests with what the test's handler returns, records every request
// and stops by itself after the last one (or when it is destroyed).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Calls poll() while it returns true, a millisecond apart as frames would be. A poll returns at
// once, so the bound is a time, long enough for any loaded machine; it only keeps a broken build
// from hanging.
template <class Poll>
void PollWhile(Poll poll, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto const end = std::chrono::steady_clock::now() + limit;
    while (poll() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class TestHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::string headers;
        std::string body;
    };
    struct Reply {
        std::string body;
        bool answer = true;  // false: keep the connection open and never answer
        size_t repeat = 1;   // the body is sent this many times over, as it goes
        bool announceLength = true;  // false: no Content-Length, the body ends with the connection
        long declaredLength = -1;    // a Content-Length other than the body's
        std::string tail{};          // sent once after the repeated body
    };
    using Handler = std::function<Reply(Request const&)>;

    TestHttpServer(int maxRequests, Handler handler)
        : mMaxRequests(maxRequests), mHandler(std::move(handler)) {
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
        listen(mListen, 8);
        mThread = std::thread([this] { Serve(); });
    }

    // A server that always sends the same body.
    TestHttpServer(int maxRequests, std::string body)
        : TestHttpServer(maxRequests, [body](Request const&) { return Reply{body}; }) {}

    ~TestHttpServer() {
        mStop = true;
        mThread.join();
        for (int fd : mHeld) close(fd);
        close(mListen);
    }

    int port() const { return mPort; }
    std::string url(std::string const& path = "/go/hiscore") const {
        return "http://127.0.0.1:" + std::to_string(mPort) + path;
    }
    // Bytes of bodies the client took, whole repeats counted, and the replies sent to their end
    // or until the client went.
    size_t bodyBytesSent() const { return mBodyBytesSent; }
    int repliesFinished() const { return mRepliesFinished; }
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }

    // An address on 127.0.0.1 where nothing listens.
    static std::string RefusingUrl() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/go/hiscore";
    }

private:
    void Serve() {
        int served = 0;
        while (served < mMaxRequests && !mStop) {
            pollfd waiting{mListen, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            int client = accept(mListen, nullptr, nullptr);
            if (client < 0) continue;
            Request request;
            if (!ReadRequest(client, &request)) {
                close(client);
                continue;
            }
            ++served;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mRequests.push_back(request);
            }
            Reply reply = mHandler(request);
            if (!reply.answer) {
                mHeld.push_back(client);
                continue;
            }
            size_t length = reply.body.size() * reply.repeat + reply.tail.size();
            std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n";
            if (reply.announceLength)
                head += "Content-Length: " +
                        std::to_string(reply.declaredLength >= 0 ? size_t(reply.declaredLength) : length) + "\r\n";
            head += "Connection: close\r\n\r\n";
            bool open = WriteAll(client, head);
            for (size_t i = 0; open && i < reply.repeat && !mStop; ++i) {
                open = WriteAll(client, reply.body);
                if (open) mBodyBytesSent += reply.body.size();
            }
            if (open && WriteAll(client, reply.tail)) mBodyBytesSent += reply.tail.size();
            close(client);
            ++mRepliesFinished;
        }
    }

    bool ReadRequest(int client, Request* request) {
        std::string data;
        char chunk[4096];
        size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            if (!ReadSome(client, chunk, sizeof chunk, &data)) return false;
        }
        std::string head = data.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        std::string line = head.substr(0, lineEnd);
        size_t space1 = line.find(' ');
        size_t space2 = line.find(' ', space1 + 1);
        request->method = line.substr(0, space1);
        request->target = line.substr(space1 + 1, space2 - space1 - 1);
        request->headers = lineEnd == std::string::npos ? "" : head.substr(lineEnd + 2);
        size_t length = 0;
        size_t at = Lowered(head).find("content-length:");
        if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
        while (data.size() < headerEnd + 4 + length) {
            if (!ReadSome(client, chunk, sizeof chunk, &data)) return false;
        }
        request->body = data.substr(headerEnd + 4, length);
        return true;
    }

    bool ReadSome(int client, char* chunk, size_t size, std::string* data) {
        while (!mStop) {
            pollfd waiting{client, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            ssize_t n = read(client, chunk, size);
            if (n <= 0) return false;
            data->append(chunk, static_cast<size_t>(n));
            return true;
        }
        return false;
    }

    // False once the client has gone.
    static bool WriteAll(int client, std::string const& out) {
        size_t sent = 0;
        while (sent < out.size()) {
            ssize_t n = send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    static std::string Lowered(std::string text) {
        for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return text;
    }

    int mMaxRequests;
    Handler mHandler;
    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<size_t> mBodyBytesSent{0};
    std::atomic<int> mRepliesFinished{0};
    std::thread mThread;
    std::mutex mMutex;
    std::vector<Request> mRequests;
    std::vector<int> mHeld;
};
