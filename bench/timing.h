// How the benchmarks time work: medians over rounds of the mean time per call,
// the kinds of work taking turns within each round.
#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// What this process itself spends, apart from waiting for the server.
inline double process_cpu_us() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// CPU time of another process, all its threads, in microseconds: the X server's
// share of our calls. schedstat counts nanoseconds, where /proc/PID/stat counts
// 10 ms ticks, too coarse for a few hundred calls.
class OtherProcessClock {
public:
    explicit OtherProcessClock(pid_t pid) : m_tasks("/proc/" + std::to_string(pid) + "/task") {}

    bool readable() const { return now_us() > 0; }

    double now_us() const {
        DIR* tasks = opendir(m_tasks.c_str());
        if (!tasks) return -1;
        double total_ns = 0;
        while (const dirent* task = readdir(tasks)) {
            if (task->d_name[0] == '.') continue;
            const std::string path = m_tasks + "/" + task->d_name + "/schedstat";
            if (FILE* file = std::fopen(path.c_str(), "r")) {
                double run_ns = 0;
                if (std::fscanf(file, "%lf", &run_ns) == 1) total_ns += run_ns;
                std::fclose(file);
            }
        }
        closedir(tasks);
        return total_ns / 1e3;
    }

private:
    std::string m_tasks;
};

struct Figures {
    double wall_us;    // per call
    double cpu_us;     // this process's CPU time per call
    double server_us;  // the other process's CPU time per call; 0 without one
};

// Median over rounds of the mean per call, in microseconds, for each kind of work.
// The kinds take turns, so load from elsewhere falls on all alike, and which goes
// first moves on each round: the first of a pair was seen to run slower.
inline std::vector<Figures> median_us(const std::vector<std::function<void()>>& works, int rounds = 41,
                                      int calls = 100, const OtherProcessClock* server = nullptr) {
    using Clock = std::chrono::steady_clock;
    const std::size_t kinds = works.size();
    std::vector<std::vector<double>> wall(kinds), cpu(kinds), other(kinds);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < kinds; ++turn) {
            const std::size_t k = (turn + static_cast<std::size_t>(round)) % kinds;
            // Read outside the wall clock: a directory walk is not the work's.
            const double server_start = server ? server->now_us() : 0;
            const auto start = Clock::now();
            const double cpu_start = process_cpu_us();
            for (int i = 0; i < calls; ++i) works[k]();
            cpu[k].push_back((process_cpu_us() - cpu_start) / calls);
            wall[k].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls);
            other[k].push_back(server ? (server->now_us() - server_start) / calls : 0);
        }
    }
    const auto median = [rounds](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + rounds / 2, values.end());
        return values[static_cast<std::size_t>(rounds / 2)];
    };
    std::vector<Figures> figures;
    for (std::size_t k = 0; k < kinds; ++k) figures.push_back({median(wall[k]), median(cpu[k]), median(other[k])});
    return figures;
}

// Median of single calls, each after a pause: a call the way a timer makes it,
// with caches and the CPU gone cold in between, not in a tight loop.
inline Figures spaced_median_us(const std::function<void()>& work, std::chrono::milliseconds pause,
                                int calls = 101, const OtherProcessClock* server = nullptr) {
    using Clock = std::chrono::steady_clock;
    const auto sleep_for = [](std::chrono::nanoseconds span) {
        const timespec rest{static_cast<time_t>(span.count() / 1'000'000'000),
                            static_cast<long>(span.count() % 1'000'000'000)};
        nanosleep(&rest, nullptr);
    };
    std::vector<double> wall, cpu, other;
    for (int i = 0; i < calls; ++i) {
        sleep_for(pause);
        const double server_start = server ? server->now_us() : 0;
        const auto start = Clock::now();
        const double cpu_start = process_cpu_us();
        work();
        cpu.push_back(process_cpu_us() - cpu_start);
        wall.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (server) {
            // What the server does after the call returns (an image put without a
            // reply) is the call's too; nothing else of ours runs meanwhile.
            sleep_for(std::chrono::milliseconds(2));
            other.push_back(server->now_us() - server_start);
        } else {
            other.push_back(0);
        }
    }
    const auto median = [calls](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + calls / 2, values.end());
        return values[static_cast<std::size_t>(calls / 2)];
    };
    return {median(wall), median(cpu), median(other)};
}

}  // namespace bench
