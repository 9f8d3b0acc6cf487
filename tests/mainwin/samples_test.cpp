// The sample files of a first run open without a word of complaint.
#include <QApplication>
#include <set>

#include "mainwinfixture.h"
#include "support/fixtures/samplefiles.h"
#include "viewer/core/viewhdef.h"

TEST_F(MainWindowTest, EverySampleFileOpens)
{
    // Writing the samples must succeed first, or every later open would fail for an unrelated
    // reason.
    TMainForm* f = Create();
    ASSERT_TRUE(WriteSampleFiles(dataDir));
    const auto& samples = SampleFiles();
    ASSERT_EQ(samples.size(), 7u);
    // Indexed by `s.kind`; slot 0 pairs with the `false` entry of `flags`, so a sample of kind 0
    // always fails.
    int kinds[5] = {};
    std::set<std::pair<int, int>> screens;
    std::set<int> headerSizes, flawKinds;
    for (const SampleFile& s : samples) {
        Open(dataDir + "/" + s.name);
        // Lets queued events run, so anything the open shows is recorded before `messages` is
        // checked.
        QApplication::processEvents();
        // The ternary keeps an empty `shown` from being indexed.
        EXPECT_TRUE(messages.shown.empty()) << s.name << ": " << (messages.shown.empty() ? "" : messages.shown[0].text);
        messages.Clear();
        EXPECT_EQ(CurrentFile, dataDir + "/" + s.name);
        const bool flags[5] = {false, IsAutoThick, IsAutoFlaw, IsHandFlaw, IsHandThick};
        EXPECT_TRUE(flags[s.kind]) << s.name;
        EXPECT_NE(DataBuffer, nullptr) << s.name;
        ++kinds[s.kind];
        if (IsHandFlaw || IsHandThick) {
            screens.insert({HDefView.Width, HDefView.Height});
            headerSizes.insert(HandHeader.HeaderLength);
        }
        if (IsAutoFlaw) {
            EXPECT_GE(AutoFlawHeader.Channels, 2) << s.name;
            // Reads the buffer as byte pairs; `i + 1 < DataBufferSize` drops an odd last byte,
            // e.g. size 5 visits i = 0 and 2 only.
            for (size_t i = 0; i + 1 < DataBufferSize; i += 2)
                if (DataBuffer[i])
                    flawKinds.insert(DataBuffer[i + 1]);
        }
    }
    // Each kind from `AutoThick` to `HandThick` must occur at least once among the seven samples.
    for (int k = AutoThick; k <= HandThick; ++k)
        EXPECT_GE(kinds[k], 1) << k;
    EXPECT_EQ(f->FileNameBox->count(), 7);
    EXPECT_EQ(screens, (std::set<std::pair<int, int>>{{160, 80}, {160, 120}, {240, 126}}));
    EXPECT_EQ(headerSizes, (std::set<int>{64, 80}));
    EXPECT_EQ(flawKinds, (std::set<int>{0, 1, 2, 3, FlawCode::SpeedExceeded, FlawCode::ContactLoss}));
}
