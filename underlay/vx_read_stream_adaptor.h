// IVxReadStreamAdaptor: lets the printer toolkit read a package from the host underlay
// framework's read stream. The adaptor does not own the stream; it only reads.
#pragma once

#include "db/vxdb_underlay_file.h"
#include "printer/ky_input_stream.h"

class IVxReadStreamAdaptor : public RNZ::KyInputStreamInterface {
public:
  explicit IVxReadStreamAdaptor(VxDbUnderlayReadStream* stream) : m_stream(stream) {}
  // Bytes from the current position to the end; the position is left where it was. Negative
  // when the stream cannot be measured.
  std::int64_t available() override;
  // The bytes actually read; negative when the stream reports a failure.
  std::int64_t read(void* buffer, std::int64_t count) override;
  // Origin 0 from the start, 2 from the end, any other value from the current position; the
  // new position, negative when the stream refuses.
  std::int64_t seek(int origin, std::int64_t offset) override;
  // Handed to the stream's write, which a read stream refuses: the bytes written, negative on
  // failure.
  std::int64_t write(const void* buffer, std::int64_t count) override;
  bool isWritable() const override { return false; }

private:
  VxDbUnderlayReadStream* m_stream;
};
