// The OpenGL entry points beyond version 1.1, fetched from the driver by name:
// GPU_ENTRY(result, name, parameter list, argument list).
// glBlendEquation and glActiveTexture are listed apart (GPU_ENTRY_ONCE): their
// lookup runs exactly once.
GPU_ENTRY_ONCE(void, glBlendEquation, (GLenum mode), (mode))
GPU_ENTRY_ONCE(void, glActiveTexture, (GLenum texture), (texture))
GPU_ENTRY(void, glTexImage3D,
          (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth,
           GLint border, GLenum format, GLenum type, const void* pixels),
          (target, level, internalformat, width, height, depth, border, format, type, pixels))
GPU_ENTRY(void, glTexSubImage3D,
          (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height,
           GLsizei depth, GLenum format, GLenum type, const void* pixels),
          (target, level, xoffset, yoffset, zoffset, width, height, depth, format, type, pixels))
GPU_ENTRY(void, glMultiTexCoord2f, (GLenum target, GLfloat s, GLfloat t), (target, s, t))
GPU_ENTRY(GLuint, glCreateShader, (GLenum type), (type))
GPU_ENTRY(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length),
          (shader, count, string, length))
GPU_ENTRY(void, glCompileShader, (GLuint shader), (shader))
GPU_ENTRY(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint* params), (shader, pname, params))
GPU_ENTRY(void, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog),
          (shader, bufSize, length, infoLog))
GPU_ENTRY(void, glDeleteShader, (GLuint shader), (shader))
GPU_ENTRY(GLuint, glCreateProgram, (void), ())
GPU_ENTRY(void, glAttachShader, (GLuint program, GLuint shader), (program, shader))
GPU_ENTRY(void, glLinkProgram, (GLuint program), (program))
GPU_ENTRY(void, glGetProgramiv, (GLuint program, GLenum pname, GLint* params), (program, pname, params))
GPU_ENTRY(void, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog),
          (program, bufSize, length, infoLog))
GPU_ENTRY(void, glDeleteProgram, (GLuint program), (program))
GPU_ENTRY(GLint, glGetUniformLocation, (GLuint program, const GLchar* name), (program, name))
GPU_ENTRY(void, glUseProgram, (GLuint program), (program))
GPU_ENTRY(void, glUniform1f, (GLint location, GLfloat v0), (location, v0))
GPU_ENTRY(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))
GPU_ENTRY(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))
GPU_ENTRY(void, glUniform4iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))
GPU_ENTRY(void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),
          (location, count, transpose, value))
GPU_ENTRY(void, glBindAttribLocation, (GLuint program, GLuint index, const GLchar* name), (program, index, name))
GPU_ENTRY(void, glVertexAttribPointer,
          (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),
          (index, size, type, normalized, stride, pointer))
GPU_ENTRY(void, glEnableVertexAttribArray, (GLuint index), (index))
GPU_ENTRY(void, glDisableVertexAttribArray, (GLuint index), (index))
GPU_ENTRY(GLhandleARB, glCreateShaderObjectARB, (GLenum shaderType), (shaderType))
GPU_ENTRY(void, glShaderSourceARB,
          (GLhandleARB shaderObj, GLsizei count, const GLcharARB** string, const GLint* length),
          (shaderObj, count, string, length))
GPU_ENTRY(void, glCompileShaderARB, (GLhandleARB shaderObj), (shaderObj))
GPU_ENTRY(void, glGetObjectParameterivARB, (GLhandleARB obj, GLenum pname, GLint* params), (obj, pname, params))
GPU_ENTRY(void, glGetInfoLogARB, (GLhandleARB obj, GLsizei maxLength, GLsizei* length, GLcharARB* infoLog),
          (obj, maxLength, length, infoLog))
GPU_ENTRY(GLhandleARB, glCreateProgramObjectARB, (void), ())
GPU_ENTRY(void, glAttachObjectARB, (GLhandleARB containerObj, GLhandleARB obj), (containerObj, obj))
GPU_ENTRY(void, glLinkProgramARB, (GLhandleARB programObj), (programObj))
GPU_ENTRY(void, glDeleteObjectARB, (GLhandleARB obj), (obj))
GPU_ENTRY(void, glUseProgramObjectARB, (GLhandleARB programObj), (programObj))
GPU_ENTRY(GLint, glGetUniformLocationARB, (GLhandleARB programObj, const GLcharARB* name), (programObj, name))
GPU_ENTRY(void, glUniform1fARB, (GLint location, GLfloat v0), (location, v0))
GPU_ENTRY(void, glUniform1iARB, (GLint location, GLint v0), (location, v0))
GPU_ENTRY(void, glProgramStringARB, (GLenum target, GLenum format, GLsizei len, const void* string),
          (target, format, len, string))
GPU_ENTRY(void, glGenProgramsARB, (GLsizei n, GLuint* programs), (n, programs))
GPU_ENTRY(void, glBindProgramARB, (GLenum target, GLuint program), (target, program))
GPU_ENTRY(void, glDeleteProgramsARB, (GLsizei n, const GLuint* programs), (n, programs))
GPU_ENTRY(void, glProgramParameteriEXT, (GLuint program, GLenum pname, GLint value), (program, pname, value))
GPU_ENTRY(void, glGenBuffersARB, (GLsizei n, GLuint* buffers), (n, buffers))
GPU_ENTRY(void, glBindBufferARB, (GLenum target, GLuint buffer), (target, buffer))
GPU_ENTRY(void, glBufferDataARB, (GLenum target, GLsizeiptrARB size, const void* data, GLenum usage),
          (target, size, data, usage))
GPU_ENTRY(void, glBufferSubDataARB, (GLenum target, GLintptrARB offset, GLsizeiptrARB size, const void* data),
          (target, offset, size, data))
GPU_ENTRY(void, glDeleteBuffersARB, (GLsizei n, const GLuint* buffers), (n, buffers))
GPU_ENTRY(void*, glMapBufferARB, (GLenum target, GLenum access), (target, access))
GPU_ENTRY(GLboolean, glUnmapBufferARB, (GLenum target), (target))
GPU_ENTRY(void, glGenFramebuffersEXT, (GLsizei n, GLuint* framebuffers), (n, framebuffers))
GPU_ENTRY(void, glDeleteFramebuffersEXT, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))
GPU_ENTRY(void, glBindFramebufferEXT, (GLenum target, GLuint framebuffer), (target, framebuffer))
GPU_ENTRY(void, glFramebufferTexture2DEXT,
          (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),
          (target, attachment, textarget, texture, level))
GPU_ENTRY(void, glFramebufferTexture3DEXT,
          (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level, GLint zoffset),
          (target, attachment, textarget, texture, level, zoffset))
