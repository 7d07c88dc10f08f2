/*
 * Tests SummaryClassText, the class label for each element kind, and SummaryExport, the
 * tab-separated table of element summaries. The export is a header line followed by one line per
 * element. Each line gives the element, its follower and its class, then numeric columns with
 * decimal commas. A fixture wires a root, a catchment and a rain gauge by hand, so the exact text
 * and the column count of every line can be checked.
 */
#include "verification/summary_export.h"

#include "core/element_factory.h"
#include "schematic/drawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quelmo {
namespace {

struct ClassCase {
    const char* code;
    const char* text;
};

class SummaryClassTextTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(SummaryClassTextTest, ByKind) {
    // CreateElement must know every listed code; a null result stops the case before Kind() is
    // called.
    const auto element = CreateElement(GetParam().code);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(SummaryClassText(element->Kind()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SummaryClassTextTest,
    ::testing::Values(ClassCase{"NET", "Siedlungsgebiet"}, ClassCase{"KEM", "MW-Netz"},
                      ClassCase{"KER", "MW-Netz"}, ClassCase{"KES", "SW-Netz"},
                      ClassCase{"RUB", "Regenüberlaufbecken"}, ClassCase{"RU", "Regenüberlauf"},
                      ClassCase{"RKB", "Regenklärbecken"}, ClassCase{"KLG", "Kläranlage"},
                      ClassCase{"OMA", "ortspez. Maßnahme"}, ClassCase{"EST", "Einleitungsstelle"},
                      ClassCase{"CON", "Connector"},
                      // Kinds without a class text of their own.
                      ClassCase{"REG", ""}, ClassCase{"AEO", ""}, ClassCase{"AEK", ""},
                      ClassCase{"VFL", ""}),
    [](const auto& row) { return std::string(row.param.code); });

// Root, one combined-sewer catchment and a rain gauge, summaries set by hand.
class CatchmentAndGauge : public ::testing::Test {
protected:
    CatchmentAndGauge() {
        root_ = AddShape("geschlossenes Siedlungsgebiet", "NET", nullptr);
        catchment_ = AddShape("Netz 1", "KEM", root_);
        AddShape("Regenschreiber 1", "REG", root_);
    }

    // Add takes ownership of the shape, and the returned pointer is used for wiring. The parent
    // given here is the follower, which the export prints in the FOLGEELEMENT column.
    TCadShape* AddShape(std::string name, const char* code, TCadShape* follower) {
        auto shape = std::make_unique<TCadShape>(code, true);
        shape->Name = std::move(name);
        shape->SetElement(CreateElement(code));
        TCadShape* added = model_.Add(std::move(shape));
        added->SetParent(follower);
        return added;
    }

    TCadModel model_;
    TCadShape* root_ = nullptr;
    TCadShape* catchment_ = nullptr;
};

TEST_F(CatchmentAndGauge, ExportListsEveryElementInProcessingOrder) {
    // Only the catchment's summary is set. The gauge and the root keep zero summaries, so their
    // numeric columns all read "0".
    TSUM& s = catchment_->Element()->Summary;
    s.E = 1234.5;
    s.QH = 1.5;
    s.QG = 0.25;
    s.QF = 0.1;
    s.QH24 = 0.75;
    s.QG24 = 0.125;
    s.QR15 = 12;
    s.QRTF = 20.5;
    s.AE = s.SumAE = 4;
    s.Aba = s.SumAba = s.SumAuM3 = 1.5;
    s.NGSum = 10;
    s.TF = 12;
    s.LTF = 18;
    s.QT24Own = 0.975;
    s.SetLocation(3500000.5, 5600000, 120, "Hauptstraße");

    const std::string zeros28 = [] {
        std::string z;
        for (int i = 0; i < 28; ++i)
            z += "\t0";
        return z;
    }();
    // Derived catchment columns: QS = 1.5 + 0.25 = 1.75, QT = 1.75 + 0.1 = 1.85, QS24 = 0.75 +
    // 0.125 = 0.875, and NGm 2,5 matches 10 / 4. Lines run catchment, gauge, root, with the root's
    // follower shown as "-". The gauge has an empty class and an empty street, yet still fills all
    // 32 fields.
    const std::string expected =
        "ELEMENT\tFOLGEELEMENT\tKLASSE\tE\tQHx\tQGx\tQSx\tQF\tQTx\tQH24\tQG24\tQS24\tQT24\tQR15\t"
        "QR\tAE\tAu\tSum AE\tSum Au\tSum Au M3\tNGm\tSum TF\tl TF\tQRT24\tSum QD\tSum V\tCSB\t"
        "BSCSB\tQT24 direkt\tRW\tHW\tSTRASSE\t\n"
        // E, QH, QG, QS, QF, QT, QH24, QG24, QS24, QT24, QR15, QRTF, AE, Aba, SumAE, SumAba,
        // SumAuM3, NGm, TF, LTF, QRTr, QDr, VErf, two unused, QT24Own, RW, HW, street.
        "Netz 1\tgeschlossenes Siedlungsgebiet\tMW-Netz\t1234,5\t1,5\t0,25\t1,75\t0,1\t1,85\t0,75\t"
        "0,125\t0,875\t0,975\t12\t20,5\t4\t1,5\t4\t1,5\t1,5\t2,5\t12\t18\t0\t0\t0\t0\t0\t0,975\t"
        "3500000,5\t5600000\tHauptstraße\n"
        "Regenschreiber 1\tgeschlossenes Siedlungsgebiet\t" +
        zeros28 + "\t\n" + "geschlossenes Siedlungsgebiet\t-\tSiedlungsgebiet" + zeros28 + "\t\n";
    EXPECT_EQ(SummaryExport(root_), expected);
}

TEST_F(CatchmentAndGauge, EveryLineHasAValueForEveryHeaderColumn) {
    const auto columns = [](const std::string& line) {
        // A line with n tabs has n + 1 fields.
        std::size_t n = 1;
        for (char c : line)
            n += c == '\t';
        return n;
    };
    const std::string header = SummaryHeaderLine();
    ASSERT_EQ(header.back(), '\t') << "every header name is followed by a tab";
    // The header's trailing tab adds one empty field, hence the minus one against its 32 names.
    EXPECT_EQ(columns(header) - 1, 32u);
    EXPECT_EQ(columns(SummaryLine(*catchment_->Element())), 32u);
    EXPECT_EQ(columns(SummaryLine(*root_->Element())), 32u);
}

} // namespace
} // namespace quelmo
