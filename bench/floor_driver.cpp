// The floor of the benchmark: the least that any program doing nimbrel's
// job could spend on this machine. It makes the calls nimbrel makes, with the
// same records: it signs on, lists the file spaces, and for each "API:" file
// space runs the backup query and then the archive query, clearing the reply
// buffer before every call as the library's contract asks and testing the
// DES-56 bit of each reply. It reads no other field, formats nothing and
// prints nothing.
//
// Given byte counts, it then writes that many bytes to standard output and
// to two files with large sequential writes: the least that putting out a
// console report and two detail files of those sizes can cost.
//
// usage: bench_floor NODE ADMIN PASSWORD OBJECTS DES56
//                    [CONSOLE_BYTES BACKUP_FILE BACKUP_BYTES ARCHIVE_FILE ARCHIVE_BYTES]
// OBJECTS and DES56 are the counts the run must see; the exit status is 0
// when every call succeeded and the counts match, 1 otherwise.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "hvnapi.h"

namespace {

constexpr std::size_t kNameChars = 1025;
constexpr std::size_t kMaxFileSpaces = 512;

struct Counts {
    std::uint64_t objects = 0;
    std::uint64_t des56 = 0;
};

// Wide text from the bytes of an argument, one character per byte.
void widen(const char* bytes, hvnChar* wide, std::size_t capacity) {
    std::size_t i = 0;
    for (; bytes[i] != '\0' && i + 1 < capacity; ++i) {
        wide[i] = static_cast<unsigned char>(bytes[i]);
    }
    wide[i] = 0;
}

hvnChar gNode[65];
hvnChar gAdmin[65];
hvnChar gPassword[65];
hvnChar gEmpty[1];
hvnChar gStar[] = u"*";
hvnChar gAppName[] = u"API Test1";

hvnObjectName gName;
hvnChar gFilter[50];
hvnFileSpaceReply gFileSpaceReply;
hvnBackupReply gBackupReply;
hvnArchiveReply gArchiveReply;
hvnChar gFileSpaces[kMaxFileSpaces][kNameChars];

bool failed(const char* call, int rc) {
    std::fprintf(stderr, "bench_floor: %s returned %d\n", call, rc);
    return false;
}

bool signOn(char** argv, hvnHandle& handle) {
    hvnVersionRecord library{};
    library.stVersion = 2;
    hvnGetLibraryVersion(&library);
    static hvnSetUpRecord setUp{};
    setUp.stVersion = 4;
    setUp.argv = argv;
    if (int rc = hvnSetUp(1, &setUp); rc != HVN_RC_OK) {
        return failed("hvnSetUp", rc);
    }
    hvnVersionRecord app{};
    app.stVersion = 4;
    app.version = 5;
    app.release = 3;
    app.unicode = 1;
    hvnSignOnRecord record{};
    record.stVersion = 4;
    record.appVersion = &app;
    record.nodeName = gNode;
    record.text18 = gEmpty;
    record.text26 = gEmpty;
    record.adminId = gAdmin;
    record.adminPassword = gPassword;
    record.appName = gAppName;
    record.text58 = gEmpty;
    record.text66 = gEmpty;
    record.one76 = 1;
    hvnSignOnResult result{};
    if (int rc = hvnInitEx(&handle, &record, &result); rc != HVN_RC_OK) {
        return failed("hvnInitEx", rc);
    }
    return true;
}

// The names of the "API:" file spaces, in the order the library gives them.
bool listFileSpaces(hvnHandle handle, std::size_t& count) {
    hvnFileSpaceQuery query{};
    query.stVersion = 1;
    query.pattern = gStar;
    if (int rc = hvnBeginQuery(handle, HVN_QUERY_FILESPACE, &query); rc != HVN_RC_OK) {
        return failed("hvnBeginQuery", rc);
    }
    hvnReplyBlock block{};
    block.stVersion = 2;
    block.bufferLen = sizeof gFileSpaceReply;
    block.buffer = &gFileSpaceReply;
    std::memset(&gFileSpaceReply, 0, sizeof gFileSpaceReply);
    gFileSpaceReply.stVersion = 4;
    count = 0;
    int rc;
    while ((rc = hvnGetNextQObj(handle, &block)) == HVN_RC_MORE_DATA) {
        const hvnChar* type = gFileSpaceReply.type;
        if (std::u16string_view(type, 4) == u"API:" && count < kMaxFileSpaces) {
            std::memcpy(gFileSpaces[count++], gFileSpaceReply.name, sizeof gFileSpaceReply.name);
        }
    }
    if (rc != HVN_RC_NO_MORE && rc != HVN_RC_OK) {
        return failed("hvnGetNextQObj", rc);
    }
    hvnEndQuery(handle);
    return true;
}

template <class Reply>
bool readReplies(hvnHandle handle, Reply& reply, std::uint16_t version, Counts& counts) {
    hvnReplyBlock block{};
    block.stVersion = 2;
    block.bufferLen = sizeof reply;
    block.buffer = &reply;
    int rc;
    for (;;) {
        std::memset(&reply, 0, sizeof reply);
        reply.stVersion = version;
        rc = hvnGetNextQObj(handle, &block);
        if (rc != HVN_RC_MORE_DATA) {
            break;
        }
        ++counts.objects;
        if ((reply.encryptionType & 0x04) != 0) {
            ++counts.des56;
        }
    }
    if (rc != HVN_RC_NO_MORE && rc != HVN_RC_FINISHED) {
        return failed("hvnGetNextQObj", rc);
    }
    if (rc = hvnEndQuery(handle); rc != HVN_RC_OK) {
        return failed("hvnEndQuery", rc);
    }
    return true;
}

bool scanFileSpace(hvnHandle handle, const hvnChar* fsName, Counts& counts) {
    std::memset(&gName, 0, sizeof gName);
    std::memcpy(gName.fsName, fsName, sizeof gName.fsName);
    gName.hlName[0] = u'*';
    gName.llName[0] = u'\\';
    gName.llName[1] = u'*';
    gName.objType = 1;

    hvnBackupQuery backup{};
    backup.stVersion = 2;
    backup.objName = &gName;
    backup.filter = gFilter;
    backup.stateSelector = 0xFF;
    if (int rc = hvnBeginQuery(handle, HVN_QUERY_BACKUP, &backup); rc != HVN_RC_OK) {
        return failed("hvnBeginQuery", rc);
    }
    if (!readReplies(handle, gBackupReply, 6, counts)) {
        return false;
    }

    hvnArchiveQuery archive{};
    archive.stVersion = 1;
    archive.objName = &gName;
    archive.filter = gFilter;
    archive.range[1].lead = 0xFFFF;
    archive.range[3].lead = 0xFFFF;
    archive.pattern = gStar;
    if (int rc = hvnBeginQuery(handle, HVN_QUERY_ARCHIVE, &archive); rc != HVN_RC_OK) {
        return failed("hvnBeginQuery", rc);
    }
    return readReplies(handle, gArchiveReply, 5, counts);
}

// Writes `bytes` bytes to `fd` in writes of 256 KiB, four times the
// program's. What the bytes are does not change what writing them costs, so
// the block is left as it starts, all zeros: its pages are never written to,
// which spares the floor their faults.
bool writeBytes(int fd, std::uint64_t bytes) {
    static char block[256 * 1024];
    while (bytes > 0) {
        std::size_t chunk = bytes < sizeof block ? static_cast<std::size_t>(bytes) : sizeof block;
        ssize_t written = ::write(fd, block, chunk);
        if (written <= 0) {
            std::perror("bench_floor: write");
            return false;
        }
        bytes -= static_cast<std::uint64_t>(written);
    }
    return true;
}

bool writeFile(const char* path, std::uint64_t bytes) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::perror(path);
        return false;
    }
    bool ok = writeBytes(fd, bytes);
    return ::close(fd) == 0 && ok;
}

std::uint64_t number(const char* text) {
    return std::strtoull(text, nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 11) {
        std::fprintf(stderr,
                     "usage: bench_floor NODE ADMIN PASSWORD OBJECTS DES56 [CONSOLE_BYTES "
                     "BACKUP_FILE BACKUP_BYTES ARCHIVE_FILE ARCHIVE_BYTES]\n");
        return 1;
    }
    widen(argv[1], gNode, std::size(gNode));
    widen(argv[2], gAdmin, std::size(gAdmin));
    widen(argv[3], gPassword, std::size(gPassword));

    hvnHandle handle = 0;
    std::size_t fileSpaces = 0;
    Counts counts;
    bool ok = signOn(argv, handle) && listFileSpaces(handle, fileSpaces);
    for (std::size_t i = 0; ok && i < fileSpaces; ++i) {
        ok = scanFileSpace(handle, gFileSpaces[i], counts);
    }
    hvnTerminate(handle);
    hvnTearDown(1);

    if (ok && argc == 11) {
        ok = writeBytes(STDOUT_FILENO, number(argv[6])) && writeFile(argv[7], number(argv[8])) &&
             writeFile(argv[9], number(argv[10]));
    }
    if (ok && (counts.objects != number(argv[4]) || counts.des56 != number(argv[5]))) {
        std::fprintf(stderr, "bench_floor: saw %llu objects, %llu DES-56; expected %s, %s\n",
                     static_cast<unsigned long long>(counts.objects),
                     static_cast<unsigned long long>(counts.des56), argv[4], argv[5]);
        ok = false;
    }
    return ok ? 0 : 1;
}
