#pragma once
// A record's writes a second apart, as a person's clicks: the record paces
// writes that follow its own at once, which a bench or a test filling a
// record would otherwise time or wait for.
#include "record/RecordStore.h"

namespace sw::test {

class PersonsPace final : public WritePacer {
public:
    qint64 nowUs() override { return t_ += 1'000'000; }
    void pauseUs(qint64) override {}

private:
    qint64 t_ = 0;
};

} // namespace sw::test
