/* The b90 module's C part: thin wrappers over libb90's public C API. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <b90.h>
#include <stdlib.h>

/* Calls on more than this many bytes let other threads run meanwhile. */
#define RELEASE_GIL_ABOVE (64 * 1024)

/* The bytes of an argument: any object with the buffer protocol, or an ASCII str where text is
 * expected. */
typedef struct {
  Py_buffer view;
  /* Set only when `view` holds a buffer to give back; the bytes of a str belong to the str itself. */
  int has_view;
  const char* data;
  Py_ssize_t size;
} input_bytes;

/* Fills `input` and returns 0, or returns -1 with an exception set and nothing to release. `text`
   is 1 for the calls that read text and 0 for those that read data, which refuse a str because it
   has no bytes until it is encoded. */
static int get_input(PyObject* object, int text, input_bytes* input) {
  input->has_view = 0;
  if (PyUnicode_Check(object)) {
    if (!text) {
      PyErr_SetString(PyExc_TypeError, "a bytes-like object is required, not 'str'");
      return -1;
    }
    if (!PyUnicode_IS_ASCII(object)) {
      PyErr_SetString(PyExc_ValueError, "string argument should contain only ASCII characters");
      return -1;
    }
    /* For an ASCII str the UTF-8 form is the same bytes, one per character. The pointer lives as
       long as the str, so the caller must keep its reference until the work is done. */
    input->data = PyUnicode_AsUTF8AndSize(object, &input->size);
    return input->data == NULL ? -1 : 0;
  }
  /* PyBUF_SIMPLE asks for one contiguous run of bytes. While the view is held, a bytearray cannot
     be resized, which keeps `data` valid when the GIL is let go. */
  if (PyObject_GetBuffer(object, &input->view, PyBUF_SIMPLE) < 0) {
    return -1;
  }
  input->has_view = 1;
  input->data = input->view.buf;
  input->size = input->view.len;
  return 0;
}

static void release_input(input_bytes* input) {
  if (input->has_view) {
    PyBuffer_Release(&input->view);
  }
}

/* line_length: an int of 0 or more. */
static int get_line_length(PyObject* object, size_t* line_length) {
  /* NULL stands for an argument left out, not for None, which is refused below as any other object
     that is not an int. */
  if (object == NULL) {
    *line_length = B90_LINE_LENGTH;
    return 0;
  }
  /* bool is a subclass of int, so True would otherwise pass as a line length of 1. */
  if (!PyLong_Check(object) || PyBool_Check(object)) {
    PyErr_Format(PyExc_TypeError, "line_length must be an int, not '%s'", Py_TYPE(object)->tp_name);
    return -1;
  }
  {
    int overflow = 0;
    /* For 2**70 `overflow` is 1 and the error is OverflowError. For -2**70 it is -1 and for -5 it
       is 0 with a negative value, and both end in ValueError. */
    const long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (value == -1 && PyErr_Occurred()) {
      return -1;
    }
    /* An overflow comes back as -1, so it is told first. */
    if (overflow > 0 || (overflow == 0 && value > 0 &&
                         (unsigned long long)value > (unsigned long long)PY_SSIZE_T_MAX)) {
      PyErr_SetString(PyExc_OverflowError, "line_length is too large");
      return -1;
    }
    if (overflow < 0 || value < 0) {
      PyErr_SetString(PyExc_ValueError, "line_length must be 0 or more");
      return -1;
    }
    *line_length = (size_t)value;
  }
  return 0;
}

/* Lets other threads run while a call works on a large input. */
static PyThreadState* release_gil(Py_ssize_t size) {
  /* The result goes to take_gil. NULL means the GIL was kept, as for an input of exactly 65536
     bytes; one byte more lets it go. Between the two calls no Python object may be touched beyond
     reading or filling bytes already held. */
  return size > RELEASE_GIL_ABOVE ? PyEval_SaveThread() : NULL;
}

static void take_gil(PyThreadState* saved) {
  if (saved != NULL) {
    PyEval_RestoreThread(saved);
  }
}

/* A bytes object of `size` bytes to write into, cut to what was written by finish_output. */
static PyObject* new_output(size_t size) {
  /* The casts from size_t would turn a larger size negative: SIZE_MAX would become -1. It is
     reported as a MemoryError instead, which encoder_room relies on. */
  if (size > (size_t)PY_SSIZE_T_MAX) {
    return PyErr_NoMemory();
  }
  return PyBytes_FromStringAndSize(NULL, (Py_ssize_t)size);
}

/* Takes over the caller's reference to `output`: it is handed back as the result or released on an
   error, so the caller must not use it afterwards. It sets exceptions and resizes an object, so
   the GIL must be held. */
static PyObject* finish_output(PyObject* output, b90_status status, size_t written) {
  if (status != B90_OK) {
    Py_DECREF(output);
    PyErr_SetString(
        status == B90_FINISHED ? PyExc_ValueError : PyExc_RuntimeError,
        status == B90_FINISHED ? "the stream is already finished" : b90_status_message(status));
    return NULL;
  }
  /* The room may be an upper bound, so the object is cut to what was written; an exact fit skips
     the call. When the resize fails, it has already released the object and set the exception. */
  if (written != (size_t)PyBytes_GET_SIZE(output) &&
      _PyBytes_Resize(&output, (Py_ssize_t)written) < 0) {
    return NULL;
  }
  return output;
}

static const char* fault_kind(b90_fault fault) {
  switch (fault) {
    case B90_GROUP_OVERFLOW:
      return "group_overflow";
    case B90_LONE_CHARACTER:
      return "lone_character";
    case B90_FINAL_GROUP_OVERFLOW:
      return "final_group_overflow";
    case B90_NOT_WHITESPACE:
      return "not_whitespace";
    default:
      return "canonical";
  }
}

/* (kind, offset, line, column), or None when canonical. */
static PyObject* fault_tuple(const b90_check_result* result) {
  if (result->fault == B90_CANONICAL) {
    Py_RETURN_NONE;
  }
  /* K reads an unsigned long long from the variable arguments, so the casts must match it whatever
     type the fields have. */
  return Py_BuildValue("(sKKK)", fault_kind(result->fault), (unsigned long long)result->offset,
                       (unsigned long long)result->line, (unsigned long long)result->column);
}

/* A streaming object's head: one lock per object, as the standard library's stream objects hold.
 * Every call that touches the state holds it, from sizing the output to the last write, so
 * threads sharing an object take turns and the room is always sized from the state it is
 * filled with. */
typedef struct {
  /* The object header comes first, as Python needs, and the stream objects in turn begin with this
     struct. That is why one pointer can be cast between PyObject, stream_object and the full type. */
  PyObject_HEAD PyThread_type_lock lock;
} stream_object;

/* Takes the object's lock, letting other threads run while it waits: the holder may need the
 * GIL to finish its call. */
static void lock_stream(stream_object* self) {
  /* The first try does not wait, so an uncontended call keeps the GIL. Waiting with the GIL held
     could deadlock: the holder may have let it go for a large input, and must take it back before
     it unlocks. */
  if (!PyThread_acquire_lock(self->lock, NOWAIT_LOCK)) {
    Py_BEGIN_ALLOW_THREADS PyThread_acquire_lock(self->lock, WAIT_LOCK);
    Py_END_ALLOW_THREADS
  }
}

static void unlock_stream(stream_object* self) {
  PyThread_release_lock(self->lock);
}

/* Shared by the three stream types: tp_alloc takes the size from `type`. The arguments are left
   for tp_init to parse. The lock is made here, so that it exists before tp_init takes it. */
static PyObject* stream_new(PyTypeObject* type, PyObject* args, PyObject* keywords) {
  stream_object* self;
  (void)args;
  (void)keywords;
  self = (stream_object*)type->tp_alloc(type, 0);
  if (self == NULL) {
    return NULL;
  }
  self->lock = PyThread_allocate_lock();
  if (self->lock == NULL) {
    /* The memory from tp_alloc is zeroed and the lock is NULL here, which stream_dealloc checks
       for. */
    Py_DECREF(self);
    return PyErr_NoMemory();
  }
  return (PyObject*)self;
}

static void stream_dealloc(PyObject* self) {
  if (((stream_object*)self)->lock != NULL) {
    PyThread_free_lock(((stream_object*)self)->lock);
  }
  Py_TYPE(self)->tp_free(self);
}

/* One call that turns an input into bytes: the room it needs for an input of `size` bytes, and
 * the call itself, on the state it works on. */
typedef struct {
  /* The room must cover the most `convert` can write for that size. It is asked on the same state,
     under the same lock, just before the conversion. */
  size_t (*room)(const void* state, size_t size);
  b90_status (*convert)(void* state, const char* input, size_t size, char* output, size_t capacity,
                        size_t* written);
} conversion;

/* `stream` is the object whose state `state` is, locked for the call; NULL for one shot. */
static PyObject* convert_to_bytes(const conversion* how, stream_object* stream, void* state,
                                  PyObject* input_object, int text) {
  input_bytes input;
  PyObject* output;
  PyThreadState* saved;
  b90_status status;
  size_t written = 0;
  /* The argument is read before the lock is taken, so a wrong type returns without anything to
     undo. */
  if (get_input(input_object, text, &input) < 0) {
    return NULL;
  }
  if (stream != NULL) {
    lock_stream(stream);
  }
  output = new_output(how->room(state, (size_t)input.size));
  if (output != NULL) {
    /* The GIL is let go after the stream's lock is taken and taken back before that lock is
       released. Another thread may run in between, but one that wants this stream waits in
       lock_stream. */
    saved = release_gil(input.size);
    status = how->convert(state, input.data, (size_t)input.size, PyBytes_AS_STRING(output),
                          (size_t)PyBytes_GET_SIZE(output), &written);
    take_gil(saved);
  }
  /* Reached with or without an output, so a failed allocation also gives back the lock and the
     input. `status` has a value only when there is an output, which the return tests first. */
  if (stream != NULL) {
    unlock_stream(stream);
  }
  release_input(&input);
  return output == NULL ? NULL : finish_output(output, status, written);
}

/* The end of a stream into a bytes object of `room` bytes. */
static PyObject* finish_to_bytes(b90_status (*finish)(void* state, char* output, size_t capacity,
                                                      size_t* written),
                                 stream_object* stream, size_t room) {
  /* The room is a constant from the caller and does not depend on the state, so it can be
     allocated before the lock is taken. */
  PyObject* output = new_output(room);
  b90_status status;
  size_t written = 0;
  if (output == NULL) {
    return NULL;
  }
  lock_stream(stream);
  /* The stream itself is passed as the state: the finish functions cast it back to their full
     type. The GIL is kept, since the output is small and bounded. */
  status = finish(stream, PyBytes_AS_STRING(output), room, &written);
  unlock_stream(stream);
  return finish_output(output, status, written);
}

/* ---- one shot ---- */

static size_t encoded_room(const void* line_length, size_t size) {
  return b90_encoded_size(size, *(const size_t*)line_length);
}

static b90_status encode_into(void* line_length, const char* data, size_t size, char* text,
                              size_t capacity, size_t* written) {
  return b90_encode(data, size, *(size_t*)line_length, text, capacity, written);
}

/* The state of a one-shot encode is a pointer to its line length, which both functions read; there
   is no object to lock. */
static const conversion ENCODE = {encoded_room, encode_into};

/* The size depends on the length of the text alone and is a maximum, so finish_output cuts the
   result where less was decoded. */
static size_t decoded_room(const void* unused, size_t size) {
  (void)unused;
  return b90_decoded_size_max(size);
}

static b90_status decode_into(void* unused, const char* text, size_t size, char* data,
                              size_t capacity, size_t* written) {
  (void)unused;
  return b90_decode(text, size, data, capacity, written);
}

static const conversion DECODE = {decoded_room, decode_into};

/* encode(data, line_length=76), called with the arguments as they come (METH_FASTCALL): the
 * call costs as much as the encoding itself for the small values most callers encode. */
static PyObject* encode(PyObject* module, PyObject* const* args, Py_ssize_t count,
                        PyObject* keywords) {
  /* Slot 0 is the data and slot 1 the line length; NULL marks one not given. `count` covers the
     positional arguments only. */
  PyObject* arguments[2] = {count > 0 ? args[0] : NULL, count > 1 ? args[1] : NULL};
  size_t line_length = B90_LINE_LENGTH;
  PyObject* output;
  size_t size;
  size_t written = 0;
  (void)module;
  if (count > 2) {
    PyErr_Format(PyExc_TypeError, "encode() takes at most 2 arguments (%zd given)", count);
    return NULL;
  }
  /* `keywords` is a tuple of names, and their values follow the positional ones in `args`. For
     encode(b"x", line_length=0), `count` is 1 and the value for name 0 is args[1]. */
  if (keywords != NULL) {
    Py_ssize_t i;
    for (i = 0; i < PyTuple_GET_SIZE(keywords); ++i) {
      PyObject* name = PyTuple_GET_ITEM(keywords, i);
      const int which = PyUnicode_CompareWithASCIIString(name, "data") == 0          ? 0
                        : PyUnicode_CompareWithASCIIString(name, "line_length") == 0 ? 1
                                                                                     : -1;
      /* The unknown name is tested first, for -1 is no index. A filled slot means the argument was
         given twice, as in encode(b"x", data=b"y"). */
      if (which < 0 || arguments[which] != NULL) {
        PyErr_Format(PyExc_TypeError,
                     which < 0 ? "encode() got an unexpected keyword argument '%U'"
                               : "encode() got multiple values for argument '%U'",
                     name);
        return NULL;
      }
      arguments[which] = args[count + i];
    }
  }
  if (arguments[0] == NULL) {
    PyErr_SetString(PyExc_TypeError, "encode() missing required argument 'data' (pos 1)");
    return NULL;
  }
  if (arguments[1] != NULL && get_line_length(arguments[1], &line_length) < 0) {
    return NULL;
  }
  /* Bytes, the common case, are read where they lie. */
  if (PyBytes_CheckExact(arguments[0])) {
    /* The exact type needs no buffer view, and the caller's reference keeps the immutable bytes in
       place while the GIL is away. Subclasses of bytes take the general way below, with the same
       result. */
    const Py_ssize_t data_size = PyBytes_GET_SIZE(arguments[0]);
    size = b90_encoded_size((size_t)data_size, line_length);
    output = new_output(size);
    if (output == NULL) {
      return NULL;
    }
    {
      PyThreadState* saved = release_gil(data_size);
      const b90_status status = b90_encode(PyBytes_AS_STRING(arguments[0]), (size_t)data_size,
                                           line_length, PyBytes_AS_STRING(output), size, &written);
      take_gil(saved);
      return finish_output(output, status, written);
    }
  }
  return convert_to_bytes(&ENCODE, NULL, &line_length, arguments[0], 0);
}

static PyObject* decode(PyObject* module, PyObject* text_object) {
  (void)module;
  return convert_to_bytes(&DECODE, NULL, NULL, text_object, 1);
}

/* Returns what fault_tuple makes of the result: None for canonical text, else the fault. A fault
   is a return value here, not an exception; exceptions are for an argument that cannot be read. */
static PyObject* check(PyObject* module, PyObject* text_object) {
  input_bytes text;
  PyThreadState* saved;
  b90_check_result result;
  (void)module;
  if (get_input(text_object, 1, &text) < 0) {
    return NULL;
  }
  saved = release_gil(text.size);
  b90_check(text.data, (size_t)text.size, &result);
  take_gil(saved);
  /* The result is a struct of its own, so the text can be released before the tuple is built. */
  release_input(&text);
  return fault_tuple(&result);
}

/* ---- streaming ---- */

typedef struct {
  /* First in the struct, so that a pointer to the object is also a pointer to its head, for the
     locking and for stream_new. */
  stream_object head;
  b90_encoder encoder;
  /* Kept beside the encoder because encoder_room sizes the output from it. It must change together
     with the encoder, under the lock. */
  size_t line_length;
} encoder_object;

/* Arguments are checked before the lock is taken, so a bad one leaves the state as it was. Calling
   __init__ again on the same object starts a new stream, in turn with calls from other threads. */
static int encoder_init(PyObject* self, PyObject* args, PyObject* keywords) {
  static char* names[] = {"line_length", NULL};
  PyObject* line_length_object = NULL;
  size_t line_length;
  if (!PyArg_ParseTupleAndKeywords(args, keywords, "|O:Encoder", names, &line_length_object) ||
      get_line_length(line_length_object, &line_length) < 0) {
    return -1;
  }
  lock_stream((stream_object*)self);
  b90_encoder_init(&((encoder_object*)self)->encoder, line_length);
  ((encoder_object*)self)->line_length = line_length;
  unlock_stream((stream_object*)self);
  return 0;
}

/* Runs under the stream's lock, so the line length is the one the update will use. SIZE_MAX is no
   real size: new_output refuses it with a MemoryError. The limit is tested first because the
   macro's arithmetic could wrap for a huge size and give too little room. */
static size_t encoder_room(const void* self, size_t size) {
  /* Beyond a quarter of the address space an update's text would not fit anywhere. */
  return size > SIZE_MAX / 4
             ? SIZE_MAX
             : B90_ENCODER_UPDATE_MAX(size, ((const encoder_object*)self)->line_length);
}

static b90_status encoder_into(void* self, const char* data, size_t size, char* text,
                               size_t capacity, size_t* written) {
  return b90_encoder_update(&((encoder_object*)self)->encoder, data, size, text, capacity, written);
}

static const conversion ENCODER_UPDATE = {encoder_room, encoder_into};

static PyObject* encoder_update(PyObject* self, PyObject* data_object) {
  return convert_to_bytes(&ENCODER_UPDATE, (stream_object*)self, self, data_object, 0);
}

static b90_status encoder_end(void* self, char* text, size_t capacity, size_t* written) {
  return b90_encoder_finish(&((encoder_object*)self)->encoder, text, capacity, written);
}

/* The return value is the text still owed at the end of the stream, which the caller appends to
   what the updates gave. */
static PyObject* encoder_finish(PyObject* self, PyObject* unused) {
  (void)unused;
  return finish_to_bytes(encoder_end, (stream_object*)self, B90_ENCODER_FINISH_MAX);
}

typedef struct {
  stream_object head;
  b90_decoder decoder;
} decoder_object;

/* Takes no arguments, and the empty name list makes the parser refuse any. As with the encoder, a
   second __init__ starts a new stream under the lock. */
static int decoder_init(PyObject* self, PyObject* args, PyObject* keywords) {
  static char* names[] = {NULL};
  if (!PyArg_ParseTupleAndKeywords(args, keywords, ":Decoder", names)) {
    return -1;
  }
  lock_stream((stream_object*)self);
  b90_decoder_init(&((decoder_object*)self)->decoder);
  unlock_stream((stream_object*)self);
  return 0;
}

/* The bound needs only the size of the new text, not the decoder's state. The update may write
   less, and finish_output then cuts the object. */
static size_t decoder_room(const void* self, size_t size) {
  (void)self;
  return B90_DECODER_UPDATE_MAX(size);
}

static b90_status decoder_into(void* self, const char* text, size_t size, char* data,
                               size_t capacity, size_t* written) {
  return b90_decoder_update(&((decoder_object*)self)->decoder, text, size, data, capacity, written);
}

static const conversion DECODER_UPDATE = {decoder_room, decoder_into};

static PyObject* decoder_update(PyObject* self, PyObject* text_object) {
  return convert_to_bytes(&DECODER_UPDATE, (stream_object*)self, self, text_object, 1);
}

static b90_status decoder_end(void* self, char* data, size_t capacity, size_t* written) {
  return b90_decoder_finish(&((decoder_object*)self)->decoder, data, capacity, written);
}

static PyObject* decoder_finish(PyObject* self, PyObject* unused) {
  (void)unused;
  return finish_to_bytes(decoder_end, (stream_object*)self, B90_DECODER_FINISH_MAX);
}

typedef struct {
  stream_object head;
  b90_checker checker;
  /* Set by finish and cleared by __init__. The encoder and decoder report a late call through a
     status that finish_output turns into ValueError; the checker's update gives no status here, so
     the flag does that work. */
  int finished;
} checker_object;

static int checker_init(PyObject* self, PyObject* args, PyObject* keywords) {
  static char* names[] = {NULL};
  if (!PyArg_ParseTupleAndKeywords(args, keywords, ":Checker", names)) {
    return -1;
  }
  lock_stream((stream_object*)self);
  b90_checker_init(&((checker_object*)self)->checker);
  ((checker_object*)self)->finished = 0;
  unlock_stream((stream_object*)self);
  return 0;
}

/* Whether the checker is finished, raising ValueError if so; called under its lock. */
static int refuse_finished(const checker_object* checker) {
  if (checker->finished) {
    PyErr_SetString(PyExc_ValueError, "the stream is already finished");
  }
  return checker->finished;
}

static PyObject* checker_update(PyObject* self, PyObject* text_object) {
  checker_object* checker = (checker_object*)self;
  input_bytes text;
  PyThreadState* saved;
  int finished;
  if (get_input(text_object, 1, &text) < 0) {
    return NULL;
  }
  lock_stream(&checker->head);
  /* Asked after the lock is taken: another thread could finish the stream while this one waits. */
  finished = refuse_finished(checker);
  if (!finished) {
    /* As in convert_to_bytes, the GIL is away only while the stream's lock is held, and is back
       before the unlock. */
    saved = release_gil(text.size);
    b90_checker_update(&checker->checker, text.data, (size_t)text.size);
    take_gil(saved);
  }
  unlock_stream(&checker->head);
  release_input(&text);
  if (finished) {
    return NULL;
  }
  /* An update reports no fault by itself: the caller asks `failed` between updates or `finish` at
     the end. */
  Py_RETURN_NONE;
}

static PyObject* checker_finish(PyObject* self, PyObject* unused) {
  checker_object* checker = (checker_object*)self;
  b90_check_result result;
  (void)unused;
  /* As b90_checker_finish, it may be asked again; only updates end with it. */
  lock_stream(&checker->head);
  checker->finished = 1;
  b90_checker_finish(&checker->checker, &result);
  unlock_stream(&checker->head);
  /* Built from the local copy, so the lock is not held while Python allocates the tuple. */
  return fault_tuple(&result);
}

/* Asks about the text seen so far without ending the stream: `finished` is left alone, so updates
   may follow. */
static PyObject* checker_failed(PyObject* self, PyObject* unused) {
  checker_object* checker = (checker_object*)self;
  b90_check_result result;
  (void)unused;
  lock_stream(&checker->head);
  b90_checker_failed(&checker->checker, &result);
  unlock_stream(&checker->head);
  return fault_tuple(&result);
}

/* ---- the module ---- */

static PyMethodDef encoder_methods[] = {
    {"update", encoder_update, METH_O, NULL},
    {"finish", encoder_finish, METH_NOARGS, NULL},
    {NULL, NULL, 0, NULL},
};

/* METH_O passes the single argument as it is, and METH_NOARGS passes NULL as the second parameter,
   which the finish functions ignore. */
static PyMethodDef decoder_methods[] = {
    {"update", decoder_update, METH_O, NULL},
    {"finish", decoder_finish, METH_NOARGS, NULL},
    {NULL, NULL, 0, NULL},
};

static PyMethodDef checker_methods[] = {
    {"update", checker_update, METH_O, NULL},
    {"finish", checker_finish, METH_NOARGS, NULL},
    {"failed", checker_failed, METH_NOARGS, NULL},
    {NULL, NULL, 0, NULL},
};

/* The basic size is that of the full struct, so stream_new allocates room for the encoder behind
   the head. Py_TPFLAGS_BASETYPE lets Python code derive from the type. */
static PyTypeObject encoder_type = {
    PyVarObject_HEAD_INIT(NULL, 0).tp_name = "b90._b90.Encoder",
    .tp_basicsize = sizeof(encoder_object),
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
    .tp_new = stream_new,
    .tp_dealloc = stream_dealloc,
    .tp_init = encoder_init,
    .tp_methods = encoder_methods,
};

static PyTypeObject decoder_type = {
    PyVarObject_HEAD_INIT(NULL, 0).tp_name = "b90._b90.Decoder",
    .tp_basicsize = sizeof(decoder_object),
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
    .tp_new = stream_new,
    .tp_dealloc = stream_dealloc,
    .tp_init = decoder_init,
    .tp_methods = decoder_methods,
};

static PyTypeObject checker_type = {
    PyVarObject_HEAD_INIT(NULL, 0).tp_name = "b90._b90.Checker",
    .tp_basicsize = sizeof(checker_object),
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
    .tp_new = stream_new,
    .tp_dealloc = stream_dealloc,
    .tp_init = checker_init,
    .tp_methods = checker_methods,
};

/* Python takes the part before the "--" line as the signature that inspect and help show. The
   default of 76 is written out in it, so it must be kept equal to B90_LINE_LENGTH. */
PyDoc_STRVAR(ENCODE_DOC,
             "encode($module, /, data, line_length=76)\n--\n\n"
             "Encode ``data`` (any bytes-like object) as base-90 group text.\n\n"
             "The text comes in lines of ``line_length`` characters, each ended by a line feed, "
             "the last one too; ``line_length=0`` writes one line without breaks. ``str`` is "
             "refused: encode its bytes, e.g. ``encode(s.encode())``.");

/* `encode` takes four parameters, unlike a PyCFunction; the flags tell Python how to call it. The
   cast goes through void (*)(void) so that compilers do not warn of mismatched function types. */
static PyMethodDef functions[] = {
    {"encode", (PyCFunction)(void (*)(void))encode, METH_FASTCALL | METH_KEYWORDS, ENCODE_DOC},
    {"decode", decode, METH_O, NULL},
    {"check", check, METH_O, NULL},
    {NULL, NULL, 0, NULL},
};

/* The size of -1 says that the module keeps its state in globals, here the static types, and does
   not support being set up anew for sub-interpreters. */
static struct PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "b90._b90",
    "libb90's C API for the b90 package.",
    -1,
    functions,
    NULL,
    NULL,
    NULL,
    NULL,
};

PyMODINIT_FUNC PyInit__b90(void) {
  PyObject* module;
  /* Fills in what the static types leave out, among it the inherited tp_alloc and tp_free that
     stream_new and stream_dealloc call. It must succeed before the types are used. */
  if (PyType_Ready(&encoder_type) < 0 || PyType_Ready(&decoder_type) < 0 ||
      PyType_Ready(&checker_type) < 0) {
    return NULL;
  }
  if (b90_kernel() == NULL) {
    /* A name of no kernel of any build is a mistake to tell, not to run past. */
    const char* named = getenv("B90_KERNEL");
    PyErr_Format(PyExc_ImportError,
                 "B90_KERNEL names no kernel: '%s' (the kernels are scalar, sse4.1, avx2, avx512, "
                 "neon and simd128)",
                 named != NULL ? named : "");
    return NULL;
  }
  module = PyModule_Create(&module_definition);
  if (module == NULL) {
    return NULL;
  }
  /* PyModule_AddObject takes over a reference when it succeeds, so the static types get one more
     each to give away. */
  Py_INCREF(&encoder_type);
  Py_INCREF(&decoder_type);
  Py_INCREF(&checker_type);
  /* The chain stops at the first failure, with its exception set. b90_kernel() was found not to be
     NULL above, so it can be used as a string here. */
  if (PyModule_AddObject(module, "Encoder", (PyObject*)&encoder_type) < 0 ||
      PyModule_AddObject(module, "Decoder", (PyObject*)&decoder_type) < 0 ||
      PyModule_AddObject(module, "Checker", (PyObject*)&checker_type) < 0 ||
      PyModule_AddStringConstant(module, "version", b90_version()) < 0 ||
      PyModule_AddStringConstant(module, "kernel", b90_kernel()) < 0 ||
      PyModule_AddIntConstant(module, "LINE_LENGTH", B90_LINE_LENGTH) < 0) {
    Py_DECREF(module);
    return NULL;
  }
  return module;
}
