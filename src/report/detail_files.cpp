#include "report/detail_files.h"

#include <cerrno>

#include "report/error_text.h"
#include "system/exclusive_output.h"
#include "system/standard_streams.h"
#include "text/format.h"
#include "text/wide_text.h"

namespace nimbrel {

namespace {

// What sets one detail file apart from the other.
struct DetailFileFacts {
    std::u16string_view prefix;  ///< of its name, before the node's
    std::string_view header;     ///< its first row
    std::string_view summary;    ///< the closing summary's line, before the name
};

// In the order of ObjectKind, which is also the order in which the files
// are opened, summed up and closed.
constexpr std::array<DetailFileFacts, kObjectKinds> kFacts = {{
    {u"nimbrel_bkup_detail_",
     "FILE SPACE NAME\tHL NAME\tLL NAME\tOBJECT ID (HIGH)\tOBJECT ID (LOW)\tENCRYPTION TYPE\t"
     "COMPRESSED\tSIZE ESTIMATE (HIGH)\tSIZE ESTIMATE (LOW)\tSTATE\n",
     "Detailed backup object information written to:  %s\n"},
    {u"nimbrel_arch_detail_",
     "FILE SPACE NAME\tHL NAME\tLL NAME\tOBJECT ID (HIGH)\tOBJECT ID (LOW)\tENCRYPTION TYPE\t"
     "COMPRESSED\tSIZE ESTIMATE (HIGH)\tSIZE ESTIMATE (LOW)\n",
     "Detailed archive object information written to: %s\n"},
}};
static_assert(static_cast<std::size_t>(ObjectKind::Backup) == 0 &&
              static_cast<std::size_t>(ObjectKind::Archive) == 1);

std::u16string_view pathOf(const DetailFile& file) {
    return wideView(std::data(file.path), kDetailPathChars);
}

// The prefix, the node's name and ".txt", cut to what the path holds.
void namePath(char16_t (&path)[kDetailPathChars], std::u16string_view prefix,
              std::u16string_view nodename) {
    std::u16string_view parts[3] = {prefix, nodename, u".txt"};
    std::size_t length = 0;
    for (std::u16string_view part : parts) {
        for (char16_t ch : part) {
            if (length + 1 < kDetailPathChars) {
                path[length++] = ch;
            }
        }
    }
    path[length] = u'\0';
}

// The name as the file system sees it: one byte per character, as the node
// name came in on the command line.
void pathBytes(const char16_t (&path)[kDetailPathChars], char* bytes) {
    std::size_t i = 0;
    for (; path[i] != u'\0'; ++i) {
        bytes[i] = static_cast<char>(path[i]);
    }
    bytes[i] = '\0';
}

// The reason without the line end it carries on the console.
std::string_view withoutLineEnd(std::string_view reason) {
    return reason.substr(0, reason.find('\n'));
}

void reportOpenFailure(DetailFile& file, std::string_view reason, Output& console) {
    printFormat(console, "ERROR: Unable to open file %s for output, %S\n", {pathOf(file), reason});
    file.openFailed = true;
    file.problem = formatWide("ERROR: Unable to open file %s for output, %S",
                              {pathOf(file), withoutLineEnd(reason)});
}

// Opens the file for this run alone (see openOutputExclusively). Two
// outputs in one file would write over each other and the run would end as
// if both were complete; so the console (standard output for the program,
// the node's report file in a fleet run, where the report stands for
// standard output), standard error and the backup file are compared with it.
int openForRows(DetailFile& file, const char* path, const DetailFile* other, LinkRule links,
                Output& console) {
    const int others[] = {console.fd, kStandardError,
                          other != nullptr && other->open ? other->out.fd : -1};
    constexpr std::string_view kSharedWith[] = {
        "Same file as standard output\n",
        "Same file as standard error\n",
        "Same file as the backup detail file\n",
    };
    const ExclusiveOutput opened = openOutputExclusively(path, others, links);
    char buffer[256];
    switch (opened.outcome) {
        case ExclusiveOutput::Outcome::Opened:
            return opened.fd;
        case ExclusiveOutput::Outcome::Failed:
            reportOpenFailure(file, openErrorText(opened.error, std::data(buffer), sizeof buffer),
                              console);
            return -1;
        case ExclusiveOutput::Outcome::SameFile:
            reportOpenFailure(file, kSharedWith[opened.sharedWith], console);
            return -1;
        case ExclusiveOutput::Outcome::InUse:
            reportOpenFailure(file, "In use by another run\n", console);
            return -1;
        case ExclusiveOutput::Outcome::Link:
            reportOpenFailure(file, "Symbolic link, followed only to a character device\n",
                              console);
            return -1;
    }
    return -1;
}

void openDetailFile(DetailFile& file, std::u16string_view prefix, std::u16string_view nodename,
                    std::string_view header, const DetailFile* other, LinkRule links,
                    Output& console) {
    namePath(file.path, prefix, nodename);
    char bytes[kDetailPathChars];
    pathBytes(file.path, std::data(bytes));
    int fd = openForRows(file, std::data(bytes), other, links, console);
    if (fd < 0) {
        return;
    }
    openOutput(file.out, fd);
    file.open = true;
    putNarrow(file.out, header);
}

void closeDetailFile(DetailFile& file) {
    if (file.open) {
        closeOutput(file.out);
        file.open = false;
    }
}

void reportWriteFailure(DetailFile& file, Output& console) {
    if (file.out.error == 0) {
        return;
    }
    char buffer[256];
    const std::string_view reason =
        platformErrorText(file.out.error, std::data(buffer), sizeof buffer);
    printFormat(console, "ERROR: Unable to write file %s, %S\n", {pathOf(file), reason});
    file.problem =
        formatWide("ERROR: Unable to write file %s, %S", {pathOf(file), withoutLineEnd(reason)});
}

}  // namespace

std::vector<std::string> detailFileNames(std::u16string_view nodename) {
    std::vector<std::string> names;
    for (const DetailFileFacts& facts : kFacts) {
        char16_t path[kDetailPathChars];
        namePath(path, facts.prefix, nodename);
        char bytes[kDetailPathChars];
        pathBytes(path, std::data(bytes));
        names.emplace_back(std::data(bytes));
    }
    return names;
}

void openDetailFiles(DetailFiles& files, std::u16string_view nodename, LinkRule links,
                     Output& console) {
    const DetailFile* opened = nullptr;
    for (std::size_t kind = 0; kind < kObjectKinds; ++kind) {
        DetailFile& file = files.byKind[kind];
        openDetailFile(file, kFacts[kind].prefix, nodename, kFacts[kind].header, opened, links,
                       console);
        opened = &file;
    }
}

void printClosingSummary(const DetailFiles& files, Output& console) {
    putNarrow(console, "\n\n");
    for (std::size_t kind = 0; kind < kObjectKinds; ++kind) {
        printFormat(console, kFacts[kind].summary, {pathOf(files.byKind[kind])});
    }
}

void closeDetailFiles(DetailFiles& files, Output& console) {
    for (DetailFile& file : files.byKind) {
        closeDetailFile(file);
    }
    // A full disk must not pass for a complete report.
    for (DetailFile& file : files.byKind) {
        reportWriteFailure(file, console);
    }
}

bool detailFilesFailed(const DetailFiles& files) {
    for (const DetailFile& file : files.byKind) {
        if (file.openFailed || file.out.error != 0) {
            return true;
        }
    }
    return false;
}

std::u16string_view detailFilesProblem(const DetailFiles& files) {
    for (const DetailFile& file : files.byKind) {
        if (!file.problem.empty()) {
            return file.problem;
        }
    }
    return {};
}

}  // namespace nimbrel
