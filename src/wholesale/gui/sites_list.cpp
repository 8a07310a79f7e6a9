/*
 * Constructs the supplier list view; its row handling comes from the base template.
 */
#include "wholesale/gui/sites_list.h"

namespace bidmoor {

SitesListView::SitesListView(QWidget* parent) : RecordListView("Company", 365, parent) {}

} // namespace bidmoor
