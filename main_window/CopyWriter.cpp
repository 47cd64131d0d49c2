#include "CopyWriter.h"

#include "files/FileTransfer.h"
#include "platform/picture/CopySize.h"
#include "platform/system/OwnerWakes.h"

namespace main_window {

bool CopyWriter::WriteJob(const Job& job) {
    return files::WritePictureTo(platform::ShrunkForCopy(job.picture, job.size), job.format, job.source, job.target,
                                 job.ifExists);
}

CopyWriter::CopyWriter(Write write)
    : worker_({.atEnd = work::AtEnd::FinishAll, .latestOnly = false, .nice = {}, .startAtOnce = false},
              std::make_unique<platform::QueuedWake>(),
              [write = write ? std::move(write) : Write(&CopyWriter::WriteJob)](Job& job, const work::Ticket&) {
                  Answer answer{job.target, false};
                  try {
                      answer.ok = write(job);
                  } catch (...) {
                      // Out of memory in the encoder, say: that copy failed, nothing else.
                  }
                  job = Job{};  // the picture's memory goes back before the answer
                  return answer;
              },
              [this](Answer&& answer) { emit Written(answer.target, answer.ok); }) {}

// Every copy asked for is written as the worker ends; the answers still on
// their way go with this object.
CopyWriter::~CopyWriter() = default;

void CopyWriter::Start(Job job) { worker_.Ask(std::move(job)); }

}  // namespace main_window
