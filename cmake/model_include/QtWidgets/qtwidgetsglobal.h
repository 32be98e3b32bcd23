// Model libraries compile with this folder first on their include path.
// Every Qt Widgets header includes <QtWidgets/qtwidgetsglobal.h>, so a
// model file that reaches a widget header, directly or through one of ours,
// stops here. Move the widget code to the folder's widget part.
#error "Layering: a model library includes a Qt Widgets header; widget code belongs in the folder's widget part"
