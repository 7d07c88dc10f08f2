/*
 * Backs the long-term simulation dialog. RunRecord collects what a run writes as three-column
 * rows, and Balance cuts the volume balance out of the report rows. Start runs the simulation
 * synchronously on the UI thread; the Observer updates the progress bar per simulated day and
 * pumps events, so the abort button, Escape and the window's close box still reach RequestAbort.
 * The run's flag is polled through AbortRequested. After the run, ShowResults fills the three tabs
 * from record_ and picks the tab that fits the outcome.
 */
#include "results/ui/simulation_run_dialog.h"

#include "core/date_time.h"
#include "core/element.h"
#include "core/network.h"
#include "core/rain_gauge.h"
#include "core/rain_series_file.h"
#include "schematic/shape.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quelmo {

namespace {

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Only year, month and day are passed on; the date edits carry no time of day.
DateTime ToDateTime(QDate d) {
    return ComposeDateTime(d.year(), d.month(), d.day());
}

QDate ToQDate(DateTime t) {
    const DateTimeParts p = DecodeDateTime(t);
    return QDate(p.year, p.month, p.day);
}

// The stretched column takes the dialog's width so the table never ends in a blank strip.
QTableWidget* MakeTable(const QStringList& headers, int stretchedColumn) {
    // Read-only, whole-row selection, no row numbers; rows are one font line plus six pixels high.
    auto* table = new QTableWidget(0, int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setSectionResizeMode(stretchedColumn, QHeaderView::Stretch);
    table->setAlternatingRowColors(true);
    return table;
}

// Rows replace the table's contents; at most three columns are filled, text is trimmed, and with
// numbersRight every column after the first is right-aligned.
void Fill(QTableWidget* table, const std::vector<RunRecord::Row>& rows, bool numbersRight) {
    table->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const RunRecord::Row& r = rows[std::size_t(i)];
        const std::string* cells[] = {&r.A, &r.B, &r.C};
        for (int c = 0; c < table->columnCount() && c < 3; ++c) {
            auto* item = new QTableWidgetItem(Text(*cells[c]).trimmed());
            if (numbersRight && c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(i, c, item);
        }
    }
    // Sizing the stretched column to its contents would end its stretching.
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->horizontalHeader()->sectionResizeMode(c) != QHeaderView::Stretch)
            table->resizeColumnToContents(c);
}

} // namespace

void RunRecord::Clear() {
    ReportRows.clear();
    MessageRows.clear();
    Events = 0;
}

void RunRecord::Message(MessageKind kind, std::string_view subject, std::string_view text) {
    MessageRows.push_back(
        {std::string(MessageKindText(kind)), std::string(subject), std::string(text)});
}

void RunRecord::Report(std::string_view s1, std::string_view s2, std::string_view s3) {
    ReportRows.push_back({std::string(s1), std::string(s2), std::string(s3)});
}

// The third cell joins the series bounds with an en dash, e.g. "01.01.2000 – 31.12.2020".
void RunRecord::Gauge(std::string_view element, std::string_view station,
                      std::string_view seriesStart, std::string_view seriesEnd) {
    ReportRows.push_back({std::string(element), std::string(station),
                          std::string(seriesStart) + " – " + std::string(seriesEnd)});
}

// Returns a copy from the first row whose label equals kBalanceTitle to the last report row; the
// report tab shows those rows as well, and later duplicate titles stay inside the copy.
std::vector<RunRecord::Row> RunRecord::Balance() const {
    for (std::size_t i = 0; i < ReportRows.size(); ++i)
        if (ReportRows[i].A == kBalanceTitle)
            return {ReportRows.begin() + std::ptrdiff_t(i), ReportRows.end()};
    return {};
}

// Moves the progress bar once per simulated day and lets the window handle its events then.
class SimulationRunDialog::Observer : public RunObserver {
public:
    explicit Observer(SimulationRunDialog& dialog) : dialog_(dialog) {}

    // processEvents is what keeps the window alive during the synchronous run: clicks on abort and
    // close attempts are handled here, and their flag is read back through AbortRequested on the
    // next poll.
    void Progress(DateTime time, long long, int percent) override {
        dialog_.progress_->setValue(percent);
        dialog_.state_->setText(QString::fromUtf8("Simulierter Tag: %1")
                                    .arg(ToQDate(time).toString(QStringLiteral("dd.MM.yyyy"))));
        QApplication::processEvents();
    }
    bool AbortRequested() override { return dialog_.abortRequested_; }
    // The label holds one line, so line breaks in the run's message become spaces.
    void Notify(std::string_view message) override {
        dialog_.state_->setText(Text(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }

private:
    SimulationRunDialog& dialog_;
};

// Abort stays disabled until a run starts; the close button goes through reject, so it obeys the
// same running rule as Escape.
SimulationRunDialog::SimulationRunDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("Langzeitsimulation"));
    setModal(true);

    auto* period = new QGroupBox(QString::fromUtf8("Bilanzierungszeitraum"));
    auto* form = new QFormLayout(period);
    begin_ = new QDateEdit;
    end_ = new QDateEdit;
    for (QDateEdit* d : {begin_, end_}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
    }
    form->addRow(QString::fromUtf8("&Beginn:"), begin_);
    form->addRow(QString::fromUtf8("&Ende:"), end_);

    start_ = new QPushButton(QString::fromUtf8("Berechnung &starten"));
    abort_ = new QPushButton(QString::fromUtf8("Berechnung &abbrechen"));
    close_ = new QPushButton(QString::fromUtf8("S&chließen"));
    abort_->setEnabled(false);
    start_->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(abort_);
    buttons->addStretch();
    buttons->addWidget(close_);

    auto* top = new QHBoxLayout;
    top->addWidget(period, 1);
    top->addLayout(buttons);

    progress_ = new QProgressBar;
    progress_->setRange(0, 100);
    progress_->setValue(0);
    state_ = new QLabel(QString::fromUtf8("Bereit"));

    tabs_ = new QTabWidget;
    balance_ = MakeTable(
        {QString::fromUtf8("Größe"), QString::fromUtf8("Wert"), QString::fromUtf8("Anteil")}, 0);
    report_ = MakeTable({QString::fromUtf8("Bezeichnung"), QString::fromUtf8("Wert"),
                         QString::fromUtf8("Bemerkung")},
                        2);
    messages_ = MakeTable(
        {QString::fromUtf8("Art"), QString::fromUtf8("Komponente"), QString::fromUtf8("Meldung")},
        2);
    tabs_->addTab(balance_, QString::fromUtf8("Volumenbilanz"));
    tabs_->addTab(report_, QString::fromUtf8("Bericht"));
    tabs_->addTab(messages_, QString::fromUtf8("Meldungen"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(progress_);
    layout->addWidget(state_);
    layout->addWidget(tabs_, 1);

    connect(start_, &QPushButton::clicked, this, &SimulationRunDialog::Start);
    connect(abort_, &QPushButton::clicked, this, &SimulationRunDialog::RequestAbort);
    connect(close_, &QPushButton::clicked, this, &SimulationRunDialog::reject);
    resize(620, 560);
}

SimulationRunDialog::~SimulationRunDialog() = default;

// Ignored while a run is going. Otherwise the last run object, outcome and rows are dropped;
// ShowResults then empties the tabs and, with no outcome, leaves the current tab alone.
void SimulationRunDialog::SetNetwork(TCadShape* root) {
    if (running_)
        return;
    root_ = root;
    run_.reset();
    outcome_.reset();
    record_.Clear();
    ShowResults();
    progress_->setValue(0);
    state_->setText(QString::fromUtf8("Bereit"));
    ProposePeriod();
}

void SimulationRunDialog::ProposePeriod() {
    // Default without a usable gauge: from the first of January a year ago to the first of January
    // of this year.
    QDate last(QDate::currentDate().year(), 1, 1);
    QDate first = last.addYears(-1);
    if (root_) {
        const NetworkOrder order = ComputeProcessingOrder(root_);
        // Only the first gauge whose series header can be read decides the period; gauges with
        // unreadable files are skipped.
        for (TREG* gauge : order.Gauges) {
            TRainSeriesFile file;
            std::string error;
            if (!file.ReadHeader(gauge->FileName, error))
                continue;
            // The last ten whole years the series covers.
            const QDate end = ToQDate(file.SeriesEnd() + 1.0 / 288);
            last = QDate(end.year(), 1, 1);
            const QDate start = ToQDate(file.SeriesStart());
            const int firstYear =
                start.month() == 1 && start.day() == 1 ? start.year() : start.year() + 1;
            first = QDate(std::max(firstYear, last.year() - 10), 1, 1);
            break;
        }
    }
    SetPeriod(first, last);
}

void SimulationRunDialog::SetPeriod(QDate begin, QDate end) {
    begin_->setDate(begin);
    end_->setDate(end);
}

QDate SimulationRunDialog::Begin() const {
    return begin_->date();
}

QDate SimulationRunDialog::End() const {
    return end_->date();
}

void SimulationRunDialog::Start() {
    // Re-entry is refused; a click that processEvents delivers during a run does nothing.
    if (running_ || !root_)
        return;
    running_ = true;
    abortRequested_ = false;
    start_->setEnabled(false);
    close_->setEnabled(false);
    begin_->setEnabled(false);
    end_->setEnabled(false);
    abort_->setEnabled(true);
    progress_->setValue(0);
    state_->setText(QString::fromUtf8("Vorbereitung ..."));

    record_.Clear();
    // The previous run object is destroyed before the new one is built; the new one writes into
    // record_, which was just cleared.
    run_.reset();
    Observer observer(*this);
    run_ = std::make_unique<TSimulation>(root_, record_, &observer);
    run_->ProjectFolder = projectFolder_;
    // Run returns only when the simulation ends. Until then, the only UI work happens inside the
    // observer's Progress calls. Both times of day are passed as zero.
    outcome_ = run_->Run(ToDateTime(Begin()), 0.0, ToDateTime(End()), 0.0);

    // Controls are re-enabled before the outcome is shown, whatever the outcome is.
    running_ = false;
    start_->setEnabled(true);
    close_->setEnabled(true);
    begin_->setEnabled(true);
    end_->setEnabled(true);
    abort_->setEnabled(false);
    // The run has said how it ended, except when it was aborted.
    if (*outcome_ == TSimulation::Outcome::Aborted)
        state_->setText(QString::fromUtf8("Berechnung abgebrochen"));
    else if (*outcome_ != TSimulation::Outcome::Finished)
        QApplication::beep();
    ShowResults();
}

void SimulationRunDialog::RequestAbort() {
    if (running_)
        abortRequested_ = true;
}

void SimulationRunDialog::ShowResults() {
    Fill(balance_, record_.Balance(), true);
    Fill(report_, record_.ReportRows, false);
    Fill(messages_, record_.MessageRows, false);
    // A finished run opens the balance tab; any other outcome opens the messages, or the report
    // when there are none; with no outcome the tab stays as it was.
    if (outcome_ == TSimulation::Outcome::Finished)
        tabs_->setCurrentWidget(balance_);
    else if (outcome_)
        tabs_->setCurrentWidget(record_.MessageRows.empty() ? report_ : messages_);
}

void SimulationRunDialog::closeEvent(QCloseEvent* event) {
    // A running simulation ends at its next day first; the dialog stays until it has.
    if (running_) {
        RequestAbort();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape reaches this slot even while the close button is disabled; during a run it only asks for
// an abort and leaves the dialog open.
void SimulationRunDialog::reject() {
    if (running_) {
        RequestAbort();
        return;
    }
    QDialog::reject();
}

} // namespace quelmo
