// Runs part of a test with an ordinary user's permissions, whoever runs the suite. A
// read-only folder or an unreadable file stops a player but not root, so under root the
// part runs in a child process that has become nobody; the paths handed over (and all
// below them) are nobody's first. The child's failures are reported as the test's own.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ordinaryuser
{

inline void HandOver(const std::filesystem::path& path, uid_t uid, gid_t gid)
{
    EXPECT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
        return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
        EXPECT_EQ(lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
}

// One failure a line of the pipe: file, line and message, each ended by a NUL.
inline void Send(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

[[noreturn]] inline void RunChild(int fd, uid_t uid, gid_t gid, const std::function<void()>& body)
{
    std::string report;
    {
        testing::TestPartResultArray results;
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
        {
            ADD_FAILURE() << "cannot become uid " << uid << ", gid " << gid;
        }
        else
        {
            try
            {
                body();
            }
            catch (const std::exception& e)
            {
                ADD_FAILURE() << "an exception: " << e.what();
            }
            catch (...)
            {
                ADD_FAILURE() << "an exception";
            }
        }
        for (int i = 0; i < results.size(); ++i)
        {
            const testing::TestPartResult& result = results.GetTestPartResult(i);
            if (!result.failed())
                continue;
            // The scoped traces are the parent's too, and it adds them again.
            std::string message = result.message();
            message = message.substr(0, message.find("\nGoogle Test trace:\n"));
            report += std::string(result.file_name() != nullptr ? result.file_name() : "") + '\0' +
                      std::to_string(result.line_number()) + '\0' + message + '\0';
        }
    }
    Send(fd, report);
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace ordinaryuser

inline void RunAsOrdinaryUser(const std::vector<std::filesystem::path>& handedOver, const std::function<void()>& body)
{
    if (geteuid() != 0)
    {
        body();
        return;
    }
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const passwd* nobody = getpwnam("nobody"))
    {
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    for (const std::filesystem::path& path : handedOver)
        ordinaryuser::HandOver(path, uid, gid);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(ends[0]);
        ordinaryuser::RunChild(ends[1], uid, gid, body);
    }
    close(ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) != 0;)
    {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        report.append(buffer, static_cast<size_t>(n));
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "the part run as uid " << uid << " ended with status " << status;

    std::vector<std::string> fields;
    for (size_t start = 0, end; (end = report.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(report.substr(start, end - start));
    for (size_t i = 0; i + 2 < fields.size(); i += 3)
    {
        const int line = std::atoi(fields[i + 1].c_str());
        ADD_FAILURE_AT(fields[i].empty() ? "unknown file" : fields[i].c_str(), line)
            << "as uid " << uid << ": " << fields[i + 2];
    }
}
