// The toolkit's input stream over the host's underlay read stream.
#include "vx_read_stream_adaptor.h"

// Forwards toolkit stream calls to the host stream and turns its status codes into the toolkit's
// convention, where -1 means failure or no stream.
std::int64_t IVxReadStreamAdaptor::available() {
  if (!m_stream) return -1;
  const std::int64_t here = m_stream->position();
  if (here < 0 || m_stream->seek(0, 2) != Vexo::eOk) return -1;
  const std::int64_t end = m_stream->position();
  // At position 30 of a 100-byte stream this gives 100 - 30 = 70; if the seek back fails, the
  // count is dropped for -1.
  if (m_stream->seek(here, 0) != Vexo::eOk || end < here) return -1;
  return end - here;
}

std::int64_t IVxReadStreamAdaptor::read(void* buffer, std::int64_t count) {
  if (!m_stream) return -1;
  std::int64_t got = 0;
  if (m_stream->read(buffer, count, got) != Vexo::eOk) return -1;
  return got;
}

std::int64_t IVxReadStreamAdaptor::seek(int origin, std::int64_t offset) {
  if (!m_stream) return -1;
  const int from = origin == 0 ? 0 : origin == 2 ? 2 : 1;
  if (m_stream->seek(offset, from) != Vexo::eOk) return -1;
  // The host's seek yields only a status, so the new position is asked for separately.
  return m_stream->position();
}

std::int64_t IVxReadStreamAdaptor::write(const void* buffer, std::int64_t count) {
  if (!m_stream) return -1;
  std::int64_t written = 0;
  if (m_stream->write(buffer, count, written) != Vexo::eOk) return -1;
  return written;
}
